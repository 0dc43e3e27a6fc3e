#pragma once
// A notification sink that keeps what it was asked to show, for tests of the
// notices; `refuse` plays a desktop without a notification service.

#include <string>
#include <vector>

#include "platform/desktop_notifier.hpp"

namespace tw::test {

class RecordingSink : public NotificationSink {
  public:
    bool show(const std::string& text) override {
        shown.push_back(text);
        return !refuse;
    }

    std::vector<std::string> shown;
    bool refuse = false;
};

}  // namespace tw::test
