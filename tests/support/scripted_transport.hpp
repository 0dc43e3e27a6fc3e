#pragma once
// A fake HttpTransport for tests that drive services by hand: every exchange
// waits in `pending` until the test answers it (in order, later, as the real
// transport would), fails it, or simply leaves it unanswered.

#include <deque>
#include <functional>
#include <string>

#include "platform/http.hpp"
#include "platform/json.hpp"

namespace tw::test {

class ScriptedTransport : public HttpTransport {
  public:
    struct Pending {
        HttpRequest request;
        std::function<void(HttpResponse)> done;
        // The address after "/api", or the whole address when it has none.
        std::string path() const;
        // The request body decoded, or null when there is none or it is not JSON.
        Json body() const;
    };

    void send(HttpRequest request, std::function<void(HttpResponse)> done) override;

    // Removes the oldest waiting exchange and hands it back unanswered.
    Pending take();
    // Answers the oldest waiting exchange; a test failure when none waits.
    void answer(int status, const std::string& body);
    // Ends the oldest waiting exchange with a transport failure; a test
    // failure when none waits.
    void fail(HttpFailure f);

    std::deque<Pending> pending;
    int sent = 0;  // exchanges ever started
};

}  // namespace tw::test
