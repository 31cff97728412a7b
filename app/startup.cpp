/*
 * Start-up helpers that run before the first window opens. They create the working folders under a
 * base path, switch Qt's own dialogs and the default locale to Hungarian, report TLS support, load
 * the password salt into the session, and build the main window title from the session. The only
 * state they keep is the translator held in installHungarian and the session returned by tlv::S().
 */
#include "app/startup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "common/http_client.h"
#include "common/session.h"
#include "common/workdir.h"

namespace app {

namespace fs = std::filesystem;

const std::vector<std::string>& workingFolders() {
    static const std::vector<std::string> f = {"Ugiro",    "Import", "Dokumentumok", "Szerzodések",
                                               "Rendszer", "Xml",    "Xml/KSA"};
    return f;
}

std::vector<std::string> createWorkingFolders(const fs::path& base) {
    std::vector<std::string> created;
    for (const auto& name : workingFolders()) {
        fs::path target = base / name;
        fs::path dir = target.parent_path();
        std::string leaf = target.filename().string();
        bool exists = false;
        std::error_code ec;
        if (fs::is_directory(dir, ec))
            for (const auto& e : fs::directory_iterator(dir, ec))
                if (e.path().filename().string().rfind(leaf, 0) == 0) {
                    exists = true;
                    break;
                }
        if (exists) continue;
        if (fs::create_directories(target, ec)) created.push_back(name);
    }
    return created;
}

bool installHungarian() {
    const QLocale hu(QLocale::Hungarian, QLocale::Hungary);
    QLocale::setDefault(hu);
    // Kept for the whole run: the application only borrows it.
    static QTranslator qt;
    // The isEmpty check means a second call reuses the translations already loaded instead of
    // loading them again.
    if (qt.isEmpty() && !qt.load(hu, "qt", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(&qt);
    return true;
}

bool tlsSupported() {
    return tlv::HttpClient::tlsSupported();
}

void loadInstallation() {
    tlv::S().CSALT = tlv::InstallSettings::get("CSALT");
}

std::string mainTitle() {
    const auto& s = tlv::S();
    std::string name = s.companyName();
    if (name.empty()) return s.PROGNEV;
    return s.PROGNEV + std::string(10, ' ') + "[ " + name + " ]";
}

}  // namespace app
