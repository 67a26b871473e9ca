#include "base/ZtWorkspaceHandler.h"

#include "base/ZtDirLayout.h"
#include "base/ZtProcess.h"

namespace {
ZtWorkspaceHandler* currentHandler = nullptr;
}  // namespace

ZtWorkspaceHandler::Client::Client() {
    if (currentHandler)
        currentHandler->addClient(this);
}

ZtWorkspaceHandler::Client::~Client() {
    if (handler_)
        handler_->removeClient(this);
}

ZtWorkspaceHandler::~ZtWorkspaceHandler() {
    for (Client* c : clients_.items())
        c->handler_ = nullptr;
    if (currentHandler == this)
        currentHandler = nullptr;
}

ZtWorkspaceHandler* ZtWorkspaceHandler::current() { return currentHandler; }

void ZtWorkspaceHandler::setCurrent(ZtWorkspaceHandler* handler) { currentHandler = handler; }

bool ZtWorkspaceHandler::hasClient(const Client* client) const {
    for (Client* c : clients_.items())
        if (c == client)
            return true;
    return false;
}

void ZtWorkspaceHandler::addClient(Client* client) {
    if (!client || hasClient(client))
        return;
    // A client belongs to one handler at a time, so that its destructor
    // always finds the list that holds it.
    if (client->handler_ && client->handler_ != this)
        client->handler_->removeClient(client);
    clients_.append(client);
    client->handler_ = this;
}

void ZtWorkspaceHandler::removeClient(Client* client) {
    for (ZtDLListCursor c(clients_); !c.isDone(); c.next()) {
        if (*static_cast<Client**>(c.data()) == client) {
            delete static_cast<Client**>(c.remove());
            client->handler_ = nullptr;
            return;
        }
    }
}

void ZtWorkspaceHandler::setWorkspace(const ZtStr& newDataDir) {
    ZtStr old = ZtDataDir();
    ZtSetDataDir(newDataDir);
    const char* value = newDataDir.chars();
    ZtSetEnv("ZELK_DATA_DIR", value);
    ZtSetEnv("QU_DATA_DIR", value);
    ZtSetEnv("HALVERN_DATA_DIR", value);
    // A client may unregister itself or another one from its callback: the
    // walk's cursor keeps the node it stands on, and removed ones are skipped.
    for (Client* c : clients_.items())
        c->workspaceChanged(old);
}
