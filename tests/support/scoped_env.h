// Environment variables set for a while, and a shared temporary directory of a test's own.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace vessari::test {

// Sets `name` to `value` (unsets it for nullptr) until the object goes, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// A user without a runtime directory (a su shell, ssh without a login session): XDG_RUNTIME_DIR unset, and
// the temporary directory, which stands for the one all users share, is the test's own.
struct WithoutRuntimeDirectory {
    TempDir temp;
    ScopedEnv tmpdir{"TMPDIR", temp.path().c_str()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", nullptr};
};

}  // namespace vessari::test
