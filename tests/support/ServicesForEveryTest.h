#pragma once

#include <gtest/gtest.h>

#include <memory>

namespace velmor::test {

/// Makes a T before the first test of the binary and deletes it after the
/// last: for objects that install services (plat::Services) that the
/// application installs at its start, so that tests run with the same.
template <class T>
class ServicesForEveryTest : public ::testing::Environment
{
public:
    void SetUp() override { m_services = std::make_unique<T>(); }
    void TearDown() override { m_services.reset(); }

    /// Registers one for the binary; called from a static initialiser.
    static bool Add()
    {
        ::testing::AddGlobalTestEnvironment(new ServicesForEveryTest<T>);
        return true;
    }

private:
    std::unique_ptr<T> m_services;
};

}  // namespace velmor::test
