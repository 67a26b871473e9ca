// Switching the workspace (the data directory) while the program runs: the
// handler stores and exports the new data directory and tells its clients,
// which move whatever they keep under the old data directory to the new one.
//
// Clients find the handler through one process-wide pointer, the current
// handler; a client registers with it when constructed and unregisters when
// destroyed, each time only when a current handler is installed. Nothing
// installs one by default, so by default the workspace stays as it started.
#pragma once

#include "base/ZtList.h"
#include "base/ZtStr.h"

class ZtWorkspaceHandler {
public:
    // Something that keeps paths under the data directory. Constructing one
    // registers it with the current handler (when there is one); destroying
    // it unregisters it from the handler it registered with.
    class Client {
    public:
        // Called after the data directory has changed, with the data
        // directory that was current before.
        virtual void workspaceChanged(const ZtStr& oldDataDir) = 0;
        virtual ~Client();

    protected:
        Client();
        Client(const Client&) = delete;
        Client& operator=(const Client&) = delete;

    private:
        friend class ZtWorkspaceHandler;
        ZtWorkspaceHandler* handler_ = nullptr;   // where this client is registered
    };

    ZtWorkspaceHandler() = default;
    ZtWorkspaceHandler(const ZtWorkspaceHandler&) = delete;
    ZtWorkspaceHandler& operator=(const ZtWorkspaceHandler&) = delete;
    // Frees the entries, not the clients; uninstalls itself when current.
    ~ZtWorkspaceHandler();

    // Appends the client unless it is already in the list.
    void addClient(Client* client);
    // Removes the client's entry; nothing when it is not there.
    void removeClient(Client* client);
    // Makes newDataDir the data directory (with a '/' appended when missing),
    // exports it unchanged to ZELK_DATA_DIR, QU_DATA_DIR and
    // HALVERN_DATA_DIR, and calls every client, in registration order, with
    // the data directory that was current before.
    void setWorkspace(const ZtStr& newDataDir);

    int clientCount() const { return clients_.count(); }
    bool hasClient(const Client* client) const;

    // The current handler (null at start); installing one does not register
    // clients that already exist.
    static ZtWorkspaceHandler* current();
    static void setCurrent(ZtWorkspaceHandler* handler);

private:
    ZtList<Client*> clients_;   // registration order; not owned
};
