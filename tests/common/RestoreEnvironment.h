// Puts the environment back after every case, as it was before the case, so
// that a variable one case sets never reaches the next when a test program
// runs whole.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include <unistd.h>

namespace tvtest {

inline std::map<std::string, std::string> CurrentEnvironment()
{
    std::map<std::string, std::string> env;
    for (char **e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos)
            env.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    }
    return env;
}

class RestoreEnvironment : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override { FBefore = CurrentEnvironment(); }

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        const auto now = CurrentEnvironment();
        for (const auto &[key, value] : now)
            if (!FBefore.count(key))
                unsetenv(key.c_str());
        for (const auto &[key, value] : FBefore) {
            const auto it = now.find(key);
            if (it == now.end() || it->second != value)
                setenv(key.c_str(), value.c_str(), 1);
        }
    }

private:
    std::map<std::string, std::string> FBefore;
};

} // namespace tvtest
