/*
 * Edits a user's rights string as one radio group per named right, with levels 1 to 3 (Jogosult,
 * Belenézhet, Tiltott) as the button ids. The constructor builds the groups in rightNames order
 * and checks each one from rightLevel of the given string. Mentem collects the checked levels,
 * turns them into a string with rightsString together with the original, and accepts. JOGFELVISZ
 * returns that string only on accept, and the unchanged input otherwise.
 */
#include "session/screens/rights_window.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/session.h"
#include "session/rights.h"
#include "session/users.h"

namespace session {

RightsWindow::RightsWindow(const std::string& rights, const std::string& userName, QWidget* parent)
    : QDialog(parent), given_(rights), result_(rights) {
    setObjectName("Form_Jog");
    setWindowTitle(QString::fromStdString("Jogosultságok beállítása: " + userName));
    resize(625, 600);
    setModal(true);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("Tab_Jogok");
    auto* page = new QWidget(tabs);
    auto* pageLay = new QVBoxLayout(page);
    const auto& names = rightNames();
    for (size_t i = 0; i < names.size(); ++i) {
        // Rights are numbered from 1, so groups_[right - 1] holds the group of right number right.
        int right = static_cast<int>(i) + 1;
        auto* box = new QGroupBox(QString::fromStdString(names[i]), page);
        box->setObjectName(QString("Group_Jog%1").arg(right));
        auto* boxLay = new QHBoxLayout(box);
        auto* group = new QButtonGroup(box);
        group->setObjectName(QString("Radio_Jog%1").arg(right));
        int level = 1;
        for (const char* text : {"Jogosult", "Belenézhet", "Tiltott"}) {
            auto* b = new QRadioButton(text, box);
            b->setObjectName(QString("Radio_Jog%1_%2").arg(right).arg(level));
            // The button id is the level, 1 to 3, which chosenLevel reads back through checkedId.
            group->addButton(b, level++);
            boxLay->addWidget(b);
        }
        boxLay->addStretch();
        groups_.push_back(group);
        // choose looks the group up in groups_, so it can run only after the push_back above.
        choose(right, shownLevel(rightLevel(rights, right)));
        pageLay->addWidget(box);
    }
    pageLay->addStretch();
    tabs->addTab(page, "Jogok");

    auto* hint = new QLabel("Pont = engedélyezve", this);
    const auto& g = tlv::S().SZIN_ZOLD;
    hint->setStyleSheet(
        QString("color: rgb(%1,%2,%3); font-weight: bold;").arg(g.r).arg(g.g).arg(g.b));

    auto* mentem = new QPushButton("Mentem", this);
    mentem->setObjectName("Button_Mentem");
    auto* megsem = new QPushButton("Mégsem", this);
    megsem->setObjectName("Button_Megsem");
    connect(mentem, &QPushButton::clicked, this, &RightsWindow::onMentem);
    connect(megsem, &QPushButton::clicked, this, &QDialog::reject);  // Esc does the same

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(hint);
    bottom->addStretch();
    bottom->addWidget(mentem);
    bottom->addWidget(megsem);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(tabs, 1);
    lay->addLayout(bottom);
}

int RightsWindow::chosenLevel(int right) const {
    if (right < 1 || right > static_cast<int>(groups_.size())) return 0;
    int id = groups_[right - 1]->checkedId();
    // With no button checked, checkedId is -1, which counts as level 1; a right out of range gives
    // 0.
    return id < 1 ? 1 : id;
}

void RightsWindow::choose(int right, int level) {
    if (right < 1 || right > static_cast<int>(groups_.size())) return;
    // A level with no matching button is ignored, leaving the previous check in place.
    if (auto* b = groups_[right - 1]->button(shownLevel(level))) b->setChecked(true);
}

std::string RightsWindow::chosenRights() const {
    std::vector<int> levels;
    for (size_t i = 0; i < groups_.size(); ++i)
        levels.push_back(chosenLevel(static_cast<int>(i) + 1));
    // given_, the string the window opened with, goes to rightsString together with the levels.
    return rightsString(levels, given_);
}

void RightsWindow::onMentem() {
    result_ = chosenRights();
    accept();
}

std::string JOGFELVISZ(const std::string& rights, const std::string& userName, QWidget* parent) {
    // Without administrator permission, no window opens and the input comes back unchanged.
    if (!allowAdministrator()) return rights;
    RightsWindow w(rights, userName, parent);
    return w.exec() == QDialog::Accepted ? w.result() : rights;
}

}  // namespace session
