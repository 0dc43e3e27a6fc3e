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
    int authorization_headers = 0;  // how many Authorization fields came
    std::string content_type;       // "" when none came
    std::string body;
    // The client's network as the rate limits count it: its IPv4 address,
    // or the /64 prefix of its IPv6 address (one host may hold a whole /64).
    std::string client;
};

struct HttpResponse {
    int status = 200;
    std::string body;  // JSON text
    std::vector<std::pair<std::string, std::string>> headers;
};

}  // namespace tw::server
