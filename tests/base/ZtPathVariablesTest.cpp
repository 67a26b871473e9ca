/*
 * Checks the replacing of $NAME references in paths by their values, and the reverse, where a
 * leading directory becomes a reference again. The first two tests read variables from a MapEnv,
 * so their results do not depend on the machine; the last one uses the real environment, in a
 * child process. Contraction is also checked against expansion: a contracted path, expanded again,
 * must give the original apart from surplus slashes.
 */
#include "base/ZtPathVariables.h"

#include "base/ZtDirLayout.h"
#include "tests/support/MapEnv.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

using vtest::str;

using vtest::MapEnv;

}  // namespace

TEST(ZtPathVariables, Expansion) {
    MapEnv env(std::map<std::string, std::string>{
        {"HALVERN_DATA_DIR", "/data/ws/"},
        {"SLASHES", "/a//"},
        {"ROOT", "/"},
        {"EMPTY", ""},
        {"NESTED", "$HALVERN_DATA_DIR/model"},
        {"SELF", "$SELF/y"},
        {"PING", "$PONG"},
        {"PONG", "$PING"},
    });
    // The two expansions differ in the slashes that end a value: the path form drops them, the
    // plain form keeps them. For "$SLASHES/x" with the value "/a//" that gives "/a/x" against
    // "/a///x", and a lone $ROOT becomes an empty text in the path form.
    struct Case {
        const char* text;
        const char* path;   // expandPathVariables
        const char* plain;  // expandVariables
    } cases[] = {
        {"$HALVERN_DATA_DIR/model/x.mdl", "/data/ws/model/x.mdl", "/data/ws//model/x.mdl"},
        {"$HALVERN_DATA_DIR", "/data/ws", "/data/ws/"},
        {"$SLASHES/x", "/a/x", "/a///x"},
        {"$ROOT/x", "/x", "//x"},
        {"$EMPTY/x", "/x", "/x"},
        {"$UNSET/x", "$UNSET/x", "$UNSET/x"},
        {"$HALVERN_DATA_DIRX/x", "$HALVERN_DATA_DIRX/x", "$HALVERN_DATA_DIRX/x"},
        {"$HALVERN_DATA_DIR/a $HALVERN_DATA_DIR/b", "/data/ws/a /data/ws/b", "/data/ws//a /data/ws//b"},
        {"$UNSET $HALVERN_DATA_DIR\t$ROOT\n", "$UNSET /data/ws\t\n", "$UNSET /data/ws/\t/\n"},
        {"$", "$", "$"},
        {"$/x", "$/x", "$/x"},
        {"cost: 5$", "cost: 5$", "cost: 5$"},
        {"no references", "no references", "no references"},
        {"$NESTED/a", "/data/ws/model/a", "/data/ws//model/a"},
        // References that would expand without end are left as written.
        {"$SELF/x", "$SELF/y/x", "$SELF/y/x"},
        {"$PING", "$PING", "$PING"},
    };
    for (const Case& c : cases) {
        // Expansion changes the string it is called on, so each form gets its own copy of the
        // text.
        ZtStr p(c.text), q(c.text);
        EXPECT_EQ(str(p.expandPathVariables(&env)), c.path) << c.text;
        EXPECT_EQ(str(q.expandVariables(&env)), c.plain) << c.text;
    }

    ZtStr source("$HALVERN_DATA_DIR/dof");
    EXPECT_EQ(str(ZtExpandPath(source, &env)), "/data/ws/dof");
    EXPECT_EQ(str(ZtStr::expandedVariables(source, &env)), "/data/ws//dof");
    EXPECT_EQ(str(source), "$HALVERN_DATA_DIR/dof");
    // A null string must stay null and not turn into an empty one.
    ZtStr null;
    EXPECT_TRUE(null.expandPathVariables(&env).isNull());
}

TEST(ZtPathVariables, Contraction) {
    // The value must match at the start of the path and end at a component boundary, so "/data/ws"
    // matches "/data/ws/dof" but not "/data/wsx/a.dof". Slashes ending the value do not count, and
    // a run of them after the match shrinks to one or, at the end of the path, to none.
    struct Case {
        const char* value;  // null: the variable is not set
        const char* path;
        const char* result;
        bool done;
    } cases[] = {
        {"/data/ws", "/data/ws/dof/a.dof", "$HALVERN_DATA_DIR/dof/a.dof", true},
        {"/data/ws/", "/data/ws/dof/a.dof", "$HALVERN_DATA_DIR/dof/a.dof", true},
        {"/data/ws", "/data/ws", "$HALVERN_DATA_DIR", true},
        {"/data/ws", "/data/ws/", "$HALVERN_DATA_DIR", true},
        {"/data/ws", "/data/ws//dof", "$HALVERN_DATA_DIR/dof", true},
        {"/data/ws", "/data/wsx/a.dof", "/data/wsx/a.dof", false},
        {"/data/ws", "/data/w", "/data/w", false},
        {"/data/ws", "/other/data/ws/a", "/other/data/ws/a", false},
        {"/data/ws", "data/ws/a", "data/ws/a", false},
        {"/", "/x/y", "$HALVERN_DATA_DIR/x/y", true},
        {nullptr, "/data/ws/a", "/data/ws/a", false},
    };
    for (const Case& c : cases) {
        MapEnv env(std::map<std::string, std::string>{});
        if (c.value) env.vars["HALVERN_DATA_DIR"] = c.value;
        // Starts as the opposite of the expected answer, so a call that leaves the flag unset
        // fails the check.
        bool done = !c.done;
        ZtStr result = ZtContractVariable(c.path, "HALVERN_DATA_DIR", &env, &done);
        EXPECT_EQ(str(result), c.result) << c.path;
        EXPECT_EQ(done, c.done) << c.path;
        ZtStr inPlace(c.path);
        // The member form reports success by its return value, and on failure the string must
        // still be the path as given.
        EXPECT_EQ(inPlace.contractVariable("HALVERN_DATA_DIR", &env), c.done);
        EXPECT_EQ(str(inPlace), c.result);
        // Expanding the contracted path names the same file again.
        if (c.done) {
            std::string back = str(ZtExpandPath(result, &env));
            std::string want = c.path;
            while (want.size() > 1 && want.back() == '/') want.pop_back();
            // Erasing one slash and searching again from the start also reduces longer runs: "///"
            // becomes "//", then "/".
            for (size_t p; (p = want.find("//")) != std::string::npos;) want.erase(p, 1);
            EXPECT_EQ(back, want) << c.path;
        }
    }
    ZtStr null;
    MapEnv env(std::map<std::string, std::string>{{"V", "/"}});
    // A null string is not contracted even when the value is "/", which matches any absolute path
    // in the table above.
    EXPECT_FALSE(null.contractVariable("V", &env));
}

TEST(ZtPathVariables, ProcessEnvironmentByDefault) {
    // The child process keeps setenv and unsetenv away from the other tests. Each check returns
    // its own number, so the exit code tells which one failed; 0 means that all passed.
    auto r = vtest::runInChild([] {
        ::setenv("HALVERN_DATA_DIR", "/data/ws/", 1);
        ::unsetenv("ZELK_DATA_DIR");
        if (str(ZtExpandPath("$HALVERN_DATA_DIR/model/m.mdl")) != "/data/ws/model/m.mdl") return 1;
        ZtStr s("$HALVERN_DATA_DIR/x $ZELK_DATA_DIR/y");
        if (str(s.expandVariables()) != "/data/ws//x $ZELK_DATA_DIR/y") return 2;
        bool done = false;
        ZtStr c = ZtContractVariable("/data/ws/dof/a.dof", "HALVERN_DATA_DIR", &done);
        if (!done || str(c) != "$HALVERN_DATA_DIR/dof/a.dof") return 3;
        // The flag is still true from the call before, so this also shows that a failed
        // contraction sets it to false.
        c = ZtContractVariable("/data/wsx/a.dof", "HALVERN_DATA_DIR", &done);
        if (done || str(c) != "/data/wsx/a.dof") return 4;
        ZtStr d("/data/ws/b");
        if (!d.contractVariable("HALVERN_DATA_DIR") || str(d) != "$HALVERN_DATA_DIR/b") return 5;
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
}
