/*
 * Builds a modal form from a list of Field descriptions and keeps one widget per field in widgets_
 * by key. It turns those widgets back into a Record for the register's save function. record()
 * starts from the record the window opened with, so keys that have no field reach the save
 * unchanged. "Ok" calls save_ with the id and that record, and closes the window only when the
 * result is ok. The caller then reads result(). setValue and chooseFor change single fields after
 * construction.
 */
#include "registers/screens/register_editor_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "common/session.h"
#include "common/text.h"
#include "ui/list_choice.h"

namespace registers {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Enter in a field that must be filled moves on only when it is.
class EnterGuard : public QObject {
  public:
    using QObject::QObject;
    // Consumes Return and Enter in guarded line edits. Focus moves to the next widget only when
    // the text holds more than blanks. Because the key is consumed either way, it never reaches
    // the dialog.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            auto* edit = qobject_cast<QLineEdit*>(o);
            if (edit && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                if (!edit->text().trimmed().isEmpty())
                    edit->nextInFocusChain()->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return false;
    }
};

}  // namespace

// Uses the session's AHATTERSZIN colour. autoFillBackground must be on for the Window palette
// colour to be painted.
void applyBackground(QWidget* w) {
    const auto& c = tlv::S().AHATTERSZIN;
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
    w->setPalette(p);
}

RegisterEditorWindow::RegisterEditorWindow(
    std::vector<Field> fields, const std::string& id, Record record,
    std::function<SaveResult(const std::string&, Record&)> save, const std::string& title,
    QWidget* parent)
    : QDialog(parent),
      fields_(std::move(fields)),
      id_(id),
      original_(record),
      save_(std::move(save)) {
    setObjectName("Form1");
    setWindowTitle(q(title));
    setModal(true);
    applyBackground(this);
    auto* form = new QFormLayout;
    // One filter object is shared by every field with enterNeedsText. It is a child of the dialog,
    // which deletes it.
    auto* guard = new EnterGuard(this);
    for (const Field& f : fields_) {
        QWidget* w = nullptr;
        std::string value = record.count(f.key) ? record.at(f.key) : std::string();
        switch (f.kind) {
            case FieldKind::Combo: {
                auto* c = new QComboBox(this);
                for (const auto& s : f.choices) c->addItem(q(s));
                int idx = -1;
                // A byPosition combo stores a 1-based position, so a stored "2" selects the second
                // choice. 0, a negative value or a position past the list selects nothing (-1).
                // Other combos match the trimmed stored text exactly, and no match also selects
                // nothing.
                if (f.byPosition) {
                    int pos = std::atoi(value.c_str());
                    idx = pos >= 1 && pos <= c->count() ? pos - 1 : -1;
                } else {
                    idx = c->findText(q(tlv::trim(value)), Qt::MatchExactly);
                }
                c->setCurrentIndex(idx);
                w = c;
                break;
            }
            case FieldKind::Check: {
                auto* c = new QCheckBox(q(f.label), this);
                c->setChecked(value == "1");
                w = c;
                break;
            }
            // A choice field is a read-only line edit beside a button. The edit itself goes into
            // widgets_, so record() and setValue see a QLineEdit. The continue skips the common
            // code below, which would otherwise register the row container in its place.
            case FieldKind::Choice: {
                auto* row = new QWidget(this);
                auto* h = new QHBoxLayout(row);
                h->setContentsMargins(0, 0, 0, 0);
                auto* e = new QLineEdit(q(value), row);
                e->setReadOnly(true);
                e->setObjectName(q(f.key));
                auto* b = new QPushButton(q(f.buttonText), row);
                b->setObjectName(q("Button_" + f.key));
                std::string key = f.key;
                connect(b, &QPushButton::clicked, this, [this, key] { chooseFor(key); });
                h->addWidget(e, 1);
                h->addWidget(b);
                widgets_[f.key] = e;
                form->addRow(q(f.label), row);
                continue;
            }
            default: {
                auto* e = new QLineEdit(q(value), this);
                if (f.maxLen > 0) e->setMaxLength(f.maxLen);
                if (f.kind == FieldKind::ReadOnly) {
                    e->setEnabled(false);
                    e->setAlignment(Qt::AlignRight);
                }
                // Digits fields accept up to maxLen digits, or 20 when maxLen is unset. For maxLen
                // 6 the pattern is [0-9]{0,6}.
                if (f.kind == FieldKind::Digits)
                    e->setValidator(new QRegularExpressionValidator(
                        QRegularExpression(
                            QString("[0-9]{0,%1}").arg(f.maxLen > 0 ? f.maxLen : 20)),
                        e));
                if (f.enterNeedsText) e->installEventFilter(guard);
                if (!f.toolTip.empty()) e->setToolTip(q(f.toolTip));
                w = e;
                break;
            }
        }
        w->setObjectName(q(f.key));
        widgets_[f.key] = w;
        if (f.kind == FieldKind::Check)
            form->addRow(QString(), w);
        else
            form->addRow(q(f.label), w);
        if (!f.hint.empty()) {
            auto* hint = new QLabel(q(f.hint), this);
            hint->setWordWrap(true);
            form->addRow(QString(), hint);
        }
    }
    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("Button_Ok");
    auto* cancel = new QPushButton("Mégsem", this);
    cancel->setObjectName("Button_Megsem");
    connect(ok, &QPushButton::clicked, this, &RegisterEditorWindow::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Neither button is auto-default, so Enter in a field does not press Ok and save.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addStretch();
    lay->addLayout(buttons);
    // Focus starts in the first field that is not ReadOnly. For a Choice field, that is its line
    // edit.
    for (const Field& f : fields_) {
        if (f.kind != FieldKind::ReadOnly) {
            widgets_[f.key]->setFocus();
            break;
        }
    }
}

Record RegisterEditorWindow::record() const {
    Record r = original_;
    for (const Field& f : fields_) {
        QWidget* w = widgets_.at(f.key);
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            int idx = c->currentIndex();
            if (f.byPosition)
                r[f.key] = std::to_string(idx + 1);  // none selected: 0
            else if (idx >= 0)
                r[f.key] = c->currentText().toStdString();
            // none selected: the stored value stays
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            r[f.key] = c->isChecked() ? "1" : "0";
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            r[f.key] = e->text().toStdString();
        }
    }
    return r;
}

// Unknown keys are ignored. For a byPosition combo, "3" selects the third choice, and text that is
// not a number gives index -1, which clears the selection. Other combos select the exact text, or
// nothing if there is no match.
void RegisterEditorWindow::setValue(const std::string& key, const std::string& value) {
    auto it = widgets_.find(key);
    if (it == widgets_.end()) return;
    QWidget* w = it->second;
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        const Field* f = nullptr;
        for (const Field& x : fields_)
            if (x.key == key) f = &x;
        if (f && f->byPosition)
            c->setCurrentIndex(std::atoi(value.c_str()) - 1);
        else
            c->setCurrentIndex(c->findText(q(value), Qt::MatchExactly));
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        c->setChecked(value == "1");
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(q(value));
    }
}

QWidget* RegisterEditorWindow::fieldWidget(const std::string& key) const {
    auto it = widgets_.find(key);
    return it == widgets_.end() ? nullptr : it->second;
}

// Called by a Choice field's button, whose stored widget is the read-only line edit. TOMBVAL gets
// the field's choices and the current text, and its answer replaces the text.
void RegisterEditorWindow::chooseFor(const std::string& key) {
    for (const Field& f : fields_) {
        if (f.key != key) continue;
        auto* e = qobject_cast<QLineEdit*>(widgets_.at(key));
        std::string chosen = ui::TOMBVAL(f.choices, e->text().toStdString());
        e->setText(q(chosen));
    }
}

// Any change the save makes to r is not written back to the fields. A result that is not ok leaves
// the dialog open for another try.
void RegisterEditorWindow::onOk() {
    Record r = record();
    result_ = save_(id_, r);
    if (result_.ok) accept();
}

}  // namespace registers
