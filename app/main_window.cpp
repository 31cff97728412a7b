#include "app/main_window.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common/session.h"

namespace app {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("FoAblak");
    const auto& s = tlv::S();
    setWindowTitle(QString::fromStdString(s.PROGNEV));
    auto* central = new QWidget(this);
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, QColor(s.AHATTERSZIN.r, s.AHATTERSZIN.g, s.AHATTERSZIN.b));
    central->setPalette(pal);
    setCentralWidget(central);
    resize(1280, 800);
}

}  // namespace app
