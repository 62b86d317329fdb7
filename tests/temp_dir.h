// The temporary working folder of the tests. Everything a test writes (its
// files, the engine's error.txt, Warning.txt) lands in a fresh folder of its
// own under the system's temporary folder, never in the build or the source
// folder, and the folder is removed afterwards.
//
// kwtest::TempDir makes the folder, enters it, and on destruction goes back to
// the previous working folder and removes it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kwtest {

class TempDir {
  public:
    // `tag` goes into the folder's name, to tell the suites' folders apart.
    explicit TempDir(const std::string& tag = "test") {
        std::error_code ec;
        old_ = std::filesystem::current_path(ec);
        std::string pattern =
            (std::filesystem::temp_directory_path(ec) / ("kwendo-" + tag + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
            return;
        }
        path_ = pattern;
        std::filesystem::current_path(path_, ec);
        if (ec) ADD_FAILURE() << "cannot enter " << path_ << ": " << ec.message();
    }
    ~TempDir() { leave(); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Goes back to the previous folder and removes this one now (a death-test
    // child calls it before ending without destructors). Safe to call twice.
    void leave() {
        if (path_.empty()) return;
        std::error_code ec;
        if (!old_.empty()) std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
        path_.clear();
    }

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_, old_;
};

// Fixture base: each test runs in a TempDir of its own. A member made with
// the fixture is there before SetUp and goes after TearDown, so fixtures can
// simply hold a TempDir; this base is for suites that need nothing else.
class TempDirTest : public ::testing::Test {
  protected:
    TempDir temp_dir_;
};

} // namespace kwtest
