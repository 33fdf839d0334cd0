#pragma once

// The development server program (LumoDevServer) as a child process of the page benchmark, on
// its sample data in a store of its own or on a store file, with ports chosen at run time.

#include <QProcess>
#include <QString>

class TBenchDevServerProgram {
public:
    struct TPorts {
        quint16 CurrentApi = 0;
        quint16 SignOn = 0;
        quint16 OlderApi = 0;
    };

    // AStoreFile: the store the program keeps (--db), else a new store of the sample data.
    explicit TBenchDevServerProgram(const QString& AStoreFile = {});
    ~TBenchDevServerProgram();

    // True once the program listens; Error() says why not.
    bool Start();
    TPorts Ports() const { return FPorts; }
    QString Error() const { return FError; }

    // A store file of the sample data with ACards more cards for the sample user AUserId,
    // written by a server in this process and closed before the program opens it.
    static void PrepareStore(const QString& AStoreFile, int AUserId, int ACards);

private:
    QString FStoreFile;
    QProcess FProcess;
    TPorts FPorts;
    QString FError;
};
