// The tests' RD Gateway as a program of its own, for trying gatewayed servers by hand:
//   dizo-test-gateway TARGET_PORT USER DOMAIN PASSWORD [CONSENT_TEXT]
// forwards channels to 127.0.0.1:TARGET_PORT only (an RDP test server or freerdp-shadow-cli) and
// prints the loopback port it listens on. It ends with Ctrl+C.
#include "RdGatewayTestServer.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    bool portValid = false;
    const quint16 target = args.value(0).toUShort(&portValid);
    if (args.size() < 4 || !portValid) {
        err << "usage: dizo-test-gateway TARGET_PORT USER DOMAIN PASSWORD [CONSENT_TEXT]\n";
        return 2;
    }
    if (const QString missing = RdGatewayTestServer::missingPrograms(); !missing.isEmpty()) {
        err << "missing: " << missing << "\n";
        return 1;
    }
    RdGatewayTestServer gateway;
    QString error;
    if (!gateway.requireLogon(args.at(1), args.at(2), args.at(3), &error) ||
        !gateway.start(QStringLiteral("127.0.0.1"), target, &error)) {
        err << error << "\n";
        return 1;
    }
    RdGatewayTestServer::Options options;
    options.consentMessage = args.value(4);
    gateway.setOptions(options);
    out << "listening on 127.0.0.1:" << gateway.port() << Qt::endl;
    return app.exec();
}
