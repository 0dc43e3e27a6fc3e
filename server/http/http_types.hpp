#pragma once
// A request and a response as the routes see them, free of the HTTP library.

#include <string>
#include <utility>
#include <vector>

namespace tw::server {

struct HttpRequest {
    std::string method;  // upper case, as received
    std::string target;  // path and query, as received
    std::string authorization;
    std::string body;
};

struct HttpResponse {
    int status = 200;
    std::string body;  // JSON text
    std::vector<std::pair<std::string, std::string>> headers;
};

}  // namespace tw::server
