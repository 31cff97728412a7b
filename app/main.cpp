// Telvario: the operator's back-office program.
#include <QApplication>
#include <clocale>

#include "app/main_window.h"
#include "ui/qt_notifier.h"

int main(int argc, char** argv) {
    QApplication a(argc, argv);
    // A decimal comma must never reach SQL, XML or a bank file.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName("Dorvik");
    QApplication::setApplicationName("TLV");
    ui::QtNotifier notifier;
    app::MainWindow w;
    w.showMaximized();
    return a.exec();
}
