/*
 * Checks how a workspace handler keeps its clients and tells them about a new data directory. A
 * client registers on construction with the handler current at that time, if there is one, and
 * unregisters on destruction; it can also be added or moved by hand. Changing the workspace sets
 * the data directory, exports it to the environment and calls the clients in order with the old
 * directory. The current handler is process-wide, so tests leave it null, and changes to directory
 * and environment happen in a child process.
 */
#include "base/ZtWorkspaceHandler.h"

#include "base/ZtDirLayout.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Records every call as "<name>:<old data dir>".
struct RecordingClient : ZtWorkspaceHandler::Client {
    RecordingClient(const char* n, std::vector<std::string>* l) : name(n), log(l) {}
    void workspaceChanged(const ZtStr& oldDataDir) override {
        log->push_back(name + ":" + oldDataDir.chars());
        // Runs after the entry is logged, so a callback that changes the client list does not
        // disturb the record of this call.
        if (onCall)
            onCall();
    }
    std::string name;
    std::vector<std::string>* log;
    std::function<void()> onCall;
};

// Installs a handler for the length of a test.
struct Installed {
    // The handler member is built before this body runs and destroyed after the destructor's, so
    // the current pointer does not refer to a dead handler.
    Installed() { ZtWorkspaceHandler::setCurrent(&handler); }
    ~Installed() { ZtWorkspaceHandler::setCurrent(nullptr); }
    ZtWorkspaceHandler handler;
};

}  // namespace

TEST(ZtWorkspaceHandler, ClientsRegisterOnlyWithAnInstalledHandler) {
    std::vector<std::string> log;
    // The client below must find no handler, so one left installed by another test has to be
    // noticed first.
    ASSERT_EQ(ZtWorkspaceHandler::current(), nullptr);
    RecordingClient early("early", &log);   // before installation: never registered
    {
        Installed inst;
        EXPECT_EQ(ZtWorkspaceHandler::current(), &inst.handler);
        EXPECT_EQ(inst.handler.clientCount(), 0);
        {
            RecordingClient a("a", &log);
            EXPECT_TRUE(inst.handler.hasClient(&a));
            EXPECT_FALSE(inst.handler.hasClient(&early));
            inst.handler.addClient(&a);   // already there
            EXPECT_EQ(inst.handler.clientCount(), 1);
            inst.handler.removeClient(&early);   // never added
            EXPECT_EQ(inst.handler.clientCount(), 1);
        }
        // The destructor unregistered it.
        EXPECT_EQ(inst.handler.clientCount(), 0);
    }
    EXPECT_EQ(ZtWorkspaceHandler::current(), nullptr);
}

TEST(ZtWorkspaceHandler, HandlerAndClientsMayEndInEitherOrder) {
    std::vector<std::string> log;
    // On the heap, so the test decides which of handler and client ends first.
    auto* handler = new ZtWorkspaceHandler;
    ZtWorkspaceHandler::setCurrent(handler);
    auto* a = new RecordingClient("a", &log);
    RecordingClient b("b", &log);
    delete handler;   // before its clients: they must not reach it later
    EXPECT_EQ(ZtWorkspaceHandler::current(), nullptr);
    // This client, and b at the end of the test, outlive the handler, so their destructors must
    // not try to unregister from it.
    delete a;

    // A client moved to another handler leaves the first one.
    ZtWorkspaceHandler h1, h2;
    // No handler is current any more, so c starts unregistered; h1 and h2 get it only through
    // addClient.
    RecordingClient c("c", &log);
    h1.addClient(&c);
    h2.addClient(&c);
    EXPECT_FALSE(h1.hasClient(&c));
    EXPECT_TRUE(h2.hasClient(&c));
    h2.removeClient(&c);
    EXPECT_EQ(h2.clientCount(), 0);
}

TEST(ZtWorkspaceHandler, SetWorkspaceExportsAndTellsClientsInOrder) {
    auto r = vtest::runInChild([] {
        ZtSetDataDir(ZtStr("/home/u/Documents/halvern/workspace/default/"));
        std::vector<std::string> log;
        Installed inst;
        RecordingClient first("first", &log);
        RecordingClient second("second", &log);
        RecordingClient third("third", &log);
        // The first client removes the third from inside its callback: the
        // walk goes on without it.
        first.onCall = [&] { inst.handler.removeClient(&third); };
        // The stored directory gains a final '/', while the environment gets the text as given.
        // Clients receive the previous directory, since the new one can be read from ZtDataDir.
        inst.handler.setWorkspace("/w/new");
        std::printf("data=%s\n", ZtDataDir().chars());
        for (const char* v : {"ZELK_DATA_DIR", "QU_DATA_DIR", "HALVERN_DATA_DIR"})
            std::printf("%s=%s\n", v, std::getenv(v));
        for (const std::string& l : log)
            std::printf("%s\n", l.c_str());
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output,
              "data=/w/new/\n"
              "ZELK_DATA_DIR=/w/new\n"
              "QU_DATA_DIR=/w/new\n"
              "HALVERN_DATA_DIR=/w/new\n"
              "first:/home/u/Documents/halvern/workspace/default/\n"
              "second:/home/u/Documents/halvern/workspace/default/\n");

    // A value with its '/' is exported as it is given.
    auto s = vtest::runInChild([] {
        // The child starts with its own directory, so the result does not depend on the run above.
        ZtSetDataDir(ZtStr("/old/"));
        ZtWorkspaceHandler h;
        h.setWorkspace("/w/new/");
        std::printf("%s %s\n", ZtDataDir().chars(), std::getenv("HALVERN_DATA_DIR"));
        return 0;
    });
    EXPECT_EQ(s.output, "/w/new/ /w/new/\n");
}
