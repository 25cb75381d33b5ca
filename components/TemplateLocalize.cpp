/*
 * Raises std::logic_error from OnEnable and reads neither of the two authored lists.
 */
#include "components/TemplateLocalize.h"

#include <stdexcept>

namespace angler {

void TemplateLocalize::OnEnable() {
    throw std::logic_error("TemplateLocalize.OnEnable: not implemented");
}

}  // namespace angler
