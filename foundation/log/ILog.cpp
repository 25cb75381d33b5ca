// DefultLog: the null logger keeps its appenders and writes nothing.
#include "foundation/log/ILog.h"

#include <stdexcept>

namespace angler {

void DefultLog::AddAppender(std::shared_ptr<ILogAppender> appender) {
    if (!appender) throw std::invalid_argument("appender");
    appenders_.push_back(std::move(appender));
}

}  // namespace angler
