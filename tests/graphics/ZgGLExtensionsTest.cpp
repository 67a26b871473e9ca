// The pure parts of the extension layer: the token search and the version
// parse, and the library loader when the library cannot be opened.
#include "graphics/ZgGLExtensions.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(ZgGLExtensions, TokensMatchWholeIgnoringCase) {
    // The two blanks before the last token are deliberate input: the gap must neither hide the
    // token after it nor count as an empty token that matches the empty name below.
    const char* list = "GL_ARB_multitexture GL_EXT_abgr  GL_ARB_texture_cube_map";
    struct Case {
        const char* name;
        const char* list;
        bool found;
    };
    const Case cases[] = {
        {"GL_ARB_multitexture", list, true},
        {"gl_arb_multitexture", list, true},
        {"GL_EXT_ABGR", list, true},
        {"GL_ARB_texture_cube_map", list, true},  // the last token
        {"GL_ARB_multi", list, false},            // a prefix of a token
        {"GL_ARB_multitexture_x", list, false},
        {"GL_ARB_multitexture GL_EXT_abgr", list, false},
        {"", list, false},
        {"GL_EXT_abgr", nullptr, false},
        {"GL_EXT_abgr", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZgFindExtensionToken(c.name, c.list), c.found) << c.name;
    // The case-sensitive search of the GLX side.
    EXPECT_TRUE(ZgFindListToken(list, "GL_EXT_abgr", false));
    // The list comes first here and the token second, the other way round from
    // ZgFindExtensionToken. The last argument, false, turns off the folding of case.
    EXPECT_FALSE(ZgFindListToken(list, "gl_ext_abgr", false));
}

TEST(ZgGLExtensions, VersionNumbersComeFromTheFirstToken) {
    struct Case {
        const char* text;
        int major, minor, release;
    };
    // Parsing ends at the first blank, so Mesa's own version is not read. Missing or empty parts
    // count as 0: "2..1" gives 2, 0, 1. A fourth number is dropped, and a leading blank leaves the
    // first token empty, which gives 0, 0, 0.
    const Case cases[] = {
        {"2.1 Mesa 22.3.6", 2, 1, 0},
        {"1.5.8", 1, 5, 8},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5, 0},
        {"3.0.1.7", 3, 0, 1},
        {"2..1", 2, 0, 1},
        {"7", 7, 0, 0},
        {" 2.1", 0, 0, 0},
        {"", 0, 0, 0},
        {nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that all three results are written, even for null or empty text.
        int major = -1, minor = -1, release = -1;
        ZgParseGLVersion(c.text, major, minor, release);
        EXPECT_EQ(major, c.major) << (c.text ? c.text : "null");
        EXPECT_EQ(minor, c.minor) << (c.text ? c.text : "null");
        EXPECT_EQ(release, c.release) << (c.text ? c.text : "null");
    }
}

TEST(ZgGLExtensions, ALibraryThatCannotBeOpenedIsReportedOnceAndGivesNoEntryPoints) {
    // The child process keeps the failed library and its message away from the tests that run
    // after this one.
    auto r = vtest::runInChild([] {
        ZgResetGLExtensions("libvarko-no-such-gl.so.1");
        // Three lookups in a row make a repeated report visible; the exit code turns to 1 as soon
        // as one of them finds an entry point.
        for (int i = 0; i < 3; ++i)
            if (ZgGetProcAddress("glActiveTextureARB"))
                return 1;
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // output begins with this message.
    EXPECT_EQ(r.output.rfind("ERROR: libvarko-no-such-gl.so.1: cannot open shared object file", 0),
              0u)
        << r.output;
    EXPECT_EQ(r.output.find("ERROR:", 1), std::string::npos) << r.output;
}
