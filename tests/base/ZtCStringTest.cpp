/*
 * Checks C string helpers: writes bounded by a buffer's capacity, malloc-owned strings that grow,
 * and search, in-place stripping and comparison without regard to case. The bounded copies and
 * appends share one buffer, so an append is judged on what the call before it left there.
 * Stripping runs from a table, with a writable copy for each row.
 */
#include "base/ZtCString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

TEST(ZtCString, BoundedCopies) {
    char buf[8];
    EXPECT_STREQ(ZtStrCpy(buf, sizeof buf, "abc"), "abc");
    EXPECT_STREQ(ZtStrCat(buf, sizeof buf, "de"), "abcde");
    // Results that would not fit are cut and stay terminated.
    EXPECT_STREQ(ZtStrCat(buf, sizeof buf, "fghij"), "abcdefg");
    EXPECT_STREQ(ZtStrCpy(buf, sizeof buf, "0123456789"), "0123456");
    EXPECT_STREQ(ZtStrCpy(buf, sizeof buf, nullptr), "");

    char n[6];
    // The 'x' fill exposes the bytes that the copy leaves alone.
    std::memset(n, 'x', sizeof n);
    ZtStrNCpy(n, sizeof n, "ab", 5);  // padded with zero bytes to 5
    EXPECT_EQ(std::string(n, 6), std::string("ab\0\0\0x", 6));
    std::memset(n, 'x', sizeof n);
    ZtStrNCpy(n, sizeof n, "abcdefgh", 3);  // at most 3, no terminator added
    EXPECT_EQ(std::string(n, 6), "abcxxx");
    ZtStrNCpy(n, sizeof n, "abcdefgh", 60);  // never past the capacity
    EXPECT_EQ(std::string(n, 6), "abcdef");

    char f[10];
    // The result is the untruncated length, 3 + 9 = 12, though f holds only 9 characters and the
    // terminator.
    EXPECT_EQ(ZtSnprintf(f, sizeof f, "%d-%s", 12, "long text"), 12);
    EXPECT_STREQ(f, "12-long t");
    ZtSnprintf(f, sizeof f, "%.2f", 0.5);
    EXPECT_STREQ(f, "0.50");
}

TEST(ZtCString, MallocedStrings) {
    char* d = ZtStrDup("abc");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d, "abc");
    // Growing may move the block, so the returned pointer must replace d before anything else uses
    // it.
    d = ZtStrCatRealloc(d, "def");
    EXPECT_STREQ(d, "abcdef");
    d = ZtStrCatRealloc(d, "");
    EXPECT_STREQ(d, "abcdef");
    std::free(d);
    EXPECT_EQ(ZtStrDup(nullptr), nullptr);
    char* fresh = ZtStrCatRealloc(nullptr, "xy");
    EXPECT_STREQ(fresh, "xy");
    std::free(fresh);
}

TEST(ZtCString, SearchStripAndCompare) {
    const char* path = "/a/b/c";
    EXPECT_EQ(ZtStrRChr(path, '/'), path + 4);
    EXPECT_EQ(ZtStrRChr(path, 'x'), nullptr);
    // Unlike strrchr, which would return the terminator's address, this finds nothing.
    EXPECT_EQ(ZtStrRChr(path, '\0'), nullptr);

    struct Case {
        char* (*strip)(char*);
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {ZtStripSpace, "   ", ""},
        {ZtStripSpace, " \t x y \n", "x y"},
        {ZtStripLeadingSpace, "  x ", "x "},
        {ZtStripTrailingSpace, "  x \r\n", "  x"},
        {ZtStripLeadingSpace, "", ""},
        {ZtStripTrailingSpace, "x", "x"},
    };
    for (const Case& c : cases) {
        char buf[32];
        std::strcpy(buf, c.in);
        // Leading blanks go by moving the text down, so the result still starts at buf.
        EXPECT_EQ(c.strip(buf), buf);
        EXPECT_STREQ(buf, c.out) << '"' << c.in << '"';
    }

    EXPECT_EQ(ZtStrNCaseCmp("abc", "ABD", 2), 0);
    EXPECT_NE(ZtStrNCaseCmp("abc", "ABD", 3), 0);
    EXPECT_EQ(ZtStrNCaseCmp("abc", "xyz", 0), 0);
    // With a limit beyond both strings, comparison ends at their terminators.
    EXPECT_EQ(ZtStrNCaseCmp("ab", "AB", 10), 0);
    EXPECT_NE(ZtStrNCaseCmp("ab", "ABC", 10), 0);
    EXPECT_EQ(ZtStrCaseCmp("Hello", "hELLO"), 0);
    EXPECT_NE(ZtStrCaseCmp("Hello", "Hell"), 0);
    EXPECT_NE(ZtStrCaseCmp("", "a"), 0);

    const char* constant = "text";
    EXPECT_EQ(ZtUnconst(constant), constant);
}
