/*
 * Holds each exchange in a queue, oldest first, and runs its callback only when the test answers
 * or fails it, directly on the caller's stack.
 */
#include "tests/support/scripted_transport.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace tw::test {

std::string ScriptedTransport::Pending::path() const {
    auto at = request.url.find("/api");
    return at == std::string::npos ? request.url : request.url.substr(at + 4);
}

Json ScriptedTransport::Pending::body() const {
    return request.body ? json::decode(*request.body).value_or(Json()) : Json();
}

void ScriptedTransport::send(HttpRequest request, std::function<void(HttpResponse)> done) {
    pending.push_back({std::move(request), std::move(done)});
    ++sent;
}

ScriptedTransport::Pending ScriptedTransport::take() {
    // Something must be waiting: front() on an empty deque is undefined, so answer() and fail()
    // check first.
    Pending p = std::move(pending.front());
    pending.pop_front();
    return p;
}

void ScriptedTransport::answer(int status, const std::string& body) {
    ASSERT_FALSE(pending.empty());
    // Off the queue before the callback runs, so a callback that sends again leaves only its own
    // exchange waiting.
    Pending p = take();
    HttpResponse r;
    r.status = status;
    r.body = body;
    p.done(r);
}

void ScriptedTransport::fail(HttpFailure f) {
    ASSERT_FALSE(pending.empty());
    Pending p = take();
    HttpResponse r;
    r.failure = f;
    p.done(r);
}

}  // namespace tw::test
