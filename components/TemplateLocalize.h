// TemplateLocalize: the placeholder for localising the texts of an object template. Its fields
// are carried for authored content; enabling the component raises a not-implemented error (the
// engine logs it at the component boundary and the frame goes on).
// Main thread only. Does not: localise anything yet.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Text.h"

namespace angler {

class TemplateLocalize final : public engine::Component {
public:
    std::vector<engine::Ref<engine::Text>> LocalizeTexts;
    std::vector<std::string> LocalizeTextKeys;

    void OnEnable() override;
};

}  // namespace angler
