// A test fixture with a fresh folder of its own, removed afterwards, so a test can also check what else was left in it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <stdlib.h>

namespace vossik::testing {

class TScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char Template[] = "/tmp/vossik-test-XXXXXX";
        ASSERT_NE(::mkdtemp(Template), nullptr);
        Dir = Template;
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    // Every file, folder and link below Dir, as paths relative to it (links by their own names).
    std::set<std::string> Listing() const
    {
        std::set<std::string> Names;
        for (const auto& Entry : std::filesystem::recursive_directory_iterator(Dir))
            Names.insert(Entry.path().lexically_relative(Dir).string());
        return Names;
    }

    std::filesystem::path Dir;
};

} // namespace vossik::testing
