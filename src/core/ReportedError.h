#pragma once

#include <stdexcept>

// A failure whose message the user has already seen. Callers abandon their operation
// (rolling back what they began) without reporting it a second time.
class ReportedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
