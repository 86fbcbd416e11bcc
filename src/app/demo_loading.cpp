/*
 * Performs one demo load and reports each step as a line of text. The terminal's address and
 * today's date are settled first, because both targets, the SQLite file and the server, are loaded
 * with the same two values. Whichever loader runs leaves its reason in one shared error text, and
 * its success decides the closing line and the exit code.
 */
#include "app/demo_loading.h"

#include <QDir>

#include "app/terminal_check.h"
#include "database/db_transport.h"
#include "database/demo_database.h"
#include "database/terminal_identity.h"
#include "platform/app_folder.h"
#include "platform/clock.h"
#include "platform/config.h"

using namespace Qt::StringLiterals;

int RunDemoLoad(const DemoLoadOptions& options, QTextStream& out) {
    if (!options.appDir.isEmpty()) SetAppFolder(options.appDir);
    // Each line goes out at once: a server that does not answer keeps the load waiting up to its time-out.
    const auto say = [&out](const QString& text) { out << text << "\n" << Qt::flush; };
    say(u"panel-terminal "_s + TerminalVersion() + u" load-demo"_s);

    const TerminalAddressLookup address = LookUpTerminalAddress();
    // An empty address does not end the load here: the reason is printed and the empty address
    // goes on to the loader.
    say(u"  terminal address (the demo machines get it): "_s +
        (address.address.isEmpty() ? u"(none) - "_s + address.failure : address.address));
    const QDate today = TerminalClock::today();
    say(u"  work orders of: "_s + today.toString(u"yyyy-MM-dd"_s));

    QString error;
    bool loaded = false;
    if (!options.databaseFile.isEmpty()) {
        // Makes a relative path absolute, so that the printed line names the exact file.
        const QString file = QDir(options.databaseFile).absolutePath();
        say(u"  loading into SQLite file "_s + file);
        loaded = LoadDemoPlantIntoFile(file, today, address.address, &error);
    } else {
        // As a start would read conf.ini, without writing it.
        const TerminalConfig config = WithConfigDefaults(ReadConfig(AppFilePath(u"conf.ini"_s)));
        say(u"  loading into "_s + MakeServerTransport(config)->describe() +
            u" (waits up to %1 s to connect)"_s.arg(config.ConnectTimeout));
        loaded = LoadDemoPlant(config, today, address.address, &error);
    }
    if (!loaded) {
        say(u"NOT LOADED: "_s + error);
        return 1;
    }
    say(u"LOADED: the demo plant, its machines on "_s + address.address + u" and the work orders of "_s +
        today.toString(u"yyyy-MM-dd"_s));
    return 0;
}
