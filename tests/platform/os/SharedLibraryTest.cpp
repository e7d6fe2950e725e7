// Libraries opened while the program runs: the first file that opens is the one used, a library
// that cannot be opened is reported naming every file tried, and a missing function names itself.
#include "platform/os/SharedLibrary.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace platform;

namespace {

// Opens the C math library by name at run time and calls cos through it in two ways: by a pointer
// from Find, and through a wrapper built on CallImported. The wrapper uses this one shared object,
// which has to be opened before the first call. The failure tests use libraries of their own.
SharedLibrary& MathLibrary() {
    static SharedLibrary library({"libsnack-no-such-library.so.1", "libm.so.6"});
    return library;
}

double CosineThroughMathLibrary(double x) {
    return CallImported<&CosineThroughMathLibrary>(MathLibrary(), "cos", x);
}

TEST(SharedLibrary, OpensTheFirstFileThatLoadsAndCallsItsFunctions) {
    SharedLibrary library({"libsnack-no-such-library.so.1", "libm.so.6"});
    EXPECT_FALSE(library.IsOpen());
    EXPECT_THROW(library.Symbol("cos"), std::logic_error) << "nothing is looked up before opening";
    std::string error;
    ASSERT_TRUE(library.Open(error)) << error;
    EXPECT_TRUE(library.IsOpen());
    // The first name does not exist, so this shows that Open went on to the second.
    EXPECT_EQ(library.LoadedFile(), "libm.so.6");
    const auto cosine = library.Find<double (*)(double)>("cos");
    EXPECT_EQ(cosine(0.0), 1.0);
    // The argument is the double nearest to pi; its cosine differs from -1 by far less than a
    // double can show, so exact comparison works.
    EXPECT_EQ(cosine(3.141592653589793), -1.0);

    // Opening the local library above did not open this separate object.
    ASSERT_TRUE(MathLibrary().Open(error)) << error;
    EXPECT_EQ(CosineThroughMathLibrary(0.0), 1.0);
    EXPECT_EQ(CosineThroughMathLibrary(3.141592653589793), -1.0);
}

TEST(SharedLibrary, ALibraryThatCannotOpenOrAMissingFunctionIsNamed) {
    SharedLibrary none({"libsnack-no-such-library.so.1", "libsnack-no-such-library.so.2"});
    std::string error;
    EXPECT_FALSE(none.Open(error));
    EXPECT_FALSE(none.IsOpen());
    EXPECT_NE(error.find("libsnack-no-such-library.so.1"), std::string::npos) << error;
    EXPECT_NE(error.find("libsnack-no-such-library.so.2"), std::string::npos) << error;

    SharedLibrary math({"libm.so.6"});
    ASSERT_TRUE(math.Open(error)) << error;
    try {
        math.Symbol("snack_no_such_function");
        ADD_FAILURE() << "a missing function was found";
    } catch (const std::runtime_error& e) {
        // The message names the file that was loaded as well as the function.
        EXPECT_STREQ(e.what(), "libm.so.6 has no snack_no_such_function");
    }
}

}  // namespace
