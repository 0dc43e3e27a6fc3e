#pragma once
// Randomness: a cryptographically secure source for identifiers and secrets,
// and a uniform source for looks and suggestions that tests can seed.

#include <cstdint>
#include <string>

namespace tw::random {

// `n` bytes from the operating system's secure source (getrandom).
std::string secure_bytes(size_t n);
// `n` secure bytes as 2n lower-case hexadecimal digits.
std::string secure_hex(size_t n);

// The shared uniform source.
void seed(uint64_t s);
double uniform(double lo, double hi);      // in [lo, hi)
int64_t integer(int64_t lo, int64_t hi);   // in [lo, hi], both inclusive
size_t index(size_t n);                    // in [0, n); 0 when n is 0
bool chance(double p);

}  // namespace tw::random
