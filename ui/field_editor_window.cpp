/*
 * Builds a modal form dialog from a list of Field descriptions and a key-to-string record. Each
 * field becomes a combo box, a check box, a read-only line edit with a choose button, or an
 * editable line edit, stored in widgets_ under its key. record() reads the widgets back over a
 * copy of original_, so keys that have no field pass through unchanged. OK hands the id and the
 * record to the save callback. On success it either accepts, or, for a new record with
 * clearAfterInsert keys, blanks those fields so the next record can be entered.
 */
#include "ui/field_editor_window.h"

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
#include "ui/qt_helpers.h"

namespace ui {


namespace {


// Enter in a field that must be filled moves on only when it is.
class EnterGuard : public QObject {
  public:
    using QObject::QObject;
    // Return or Enter in a line edit is always consumed, so it never reaches the dialog. Focus
    // moves to the next widget only when the trimmed text is non-empty; all other events pass
    // through.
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

// Keeps the incoming record as original_, so that values of keys without widgets survive into
// record() and the save.
FieldEditorWindow::FieldEditorWindow(
    std::vector<Field> fields, const std::string& id, Record record,
    std::function<SaveResult(const std::string&, Record&)> save, const std::string& title,
    QWidget* parent, EditorOptions options)
    : QDialog(parent),
      fields_(std::move(fields)),
      id_(id),
      original_(record),
      save_(std::move(save)),
      options_(std::move(options)) {
    setObjectName(q(options_.form));
    setWindowTitle(q(title));
    setModal(true);
    if (options_.background)
        applyBackground(this, *options_.background);
    else
        applyBackground(this);
    // The optional label colour is set as a style sheet rule for QLabel and QCheckBox only; for
    // example, {0,0,128} becomes "color: rgb(0,0,128)".
    if (const auto& c = options_.labelColour)
        setStyleSheet(QString("QLabel, QCheckBox { color: rgb(%1,%2,%3); }")
                          .arg(c->r)
                          .arg(c->g)
                          .arg(c->b));
    auto* form = form_ = new QFormLayout;
    auto* guard = new EnterGuard(this);
    for (const Field& f : fields_) {
        QWidget* w = nullptr;
        // A key missing from the record shows as an empty value.
        std::string value = record.count(f.key) ? record.at(f.key) : std::string();
        switch (f.kind) {
            case FieldKind::Combo: {
                auto* c = new QComboBox(this);
                for (const auto& s : f.choices) c->addItem(q(s));
                int idx = -1;
                // For a positional combo the stored value is 1-based: "3" selects index 2. A value
                // of "0", one beyond the item count, or non-numeric text (atoi gives 0) selects
                // nothing (-1).
                if (f.byPosition) {
                    int pos = std::atoi(value.c_str());
                    idx = pos >= 1 && pos <= c->count() ? pos - 1 : -1;
                } else {
                    // The stored text is trimmed and must match an item exactly, or no item is
                    // selected.
                    idx = c->findText(q(tlv::trim(value)), Qt::MatchExactly);
                }
                c->setCurrentIndex(idx);
                w = c;
                break;
            }
            case FieldKind::Check: {
                auto* c = new QCheckBox(q(f.label), this);
                // Only the exact string "1" ticks the box.
                c->setChecked(value == "1");
                w = c;
                break;
            }
            // Choice and Picker fields show a read-only edit with a button. The `continue` skips
            // the shared code below, so the disabled flag and the hint are not applied to these
            // rows.
            case FieldKind::Choice:
            case FieldKind::Picker: {
                auto* row = new QWidget(this);
                auto* h = new QHBoxLayout(row);
                h->setContentsMargins(0, 0, 0, 0);
                auto* e = new QLineEdit(q(value), row);
                e->setReadOnly(true);
                e->setObjectName(q(f.key));
                auto* b = new QPushButton(q(f.buttonText), row);
                b->setObjectName(q("Button_" + f.key));
                std::string key = f.key;
                // Without this, a focused button would become the dialog's default and Enter would
                // press it.
                b->setAutoDefault(false);
                const bool picker = f.kind == FieldKind::Picker;
                connect(b, &QPushButton::clicked, this, [this, key, picker] {
                    if (picker)
                        pickFor(key);
                    else
                        chooseFor(key);
                });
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
                // Digits fields accept only digits, up to maxLen, or up to 20 when maxLen is 0 or
                // less: maxLen 8 gives the pattern "[0-9]{0,8}".
                if (f.kind == FieldKind::Digits)
                    e->setValidator(new QRegularExpressionValidator(
                        QRegularExpression(
                            QString("[0-9]{0,%1}").arg(f.maxLen > 0 ? f.maxLen : 20)),
                        e));
                if (f.kind == FieldKind::Password) e->setEchoMode(QLineEdit::Password);
                // One EnterGuard object is shared by every field that needs text before Enter
                // moves on.
                if (f.enterNeedsText) e->installEventFilter(guard);
                if (!f.toolTip.empty()) e->setToolTip(q(f.toolTip));
                w = e;
                break;
            }
        }
        w->setObjectName(q(f.key));
        if (f.disabled) w->setEnabled(false);
        widgets_[f.key] = w;
        // A check box carries its own text, so its row gets an empty label.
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
    auto* ok = new QPushButton(q(options_.okText), this);
    ok->setObjectName(q(options_.okName));
    cancel_ = new QPushButton("Mégsem", this);
    cancel_->setObjectName("Button_Megsem");
    connect(ok, &QPushButton::clicked, this, &FieldEditorWindow::onOk);
    // After records entered in a row, "Mégsem" closes as saved.
    connect(cancel_, &QPushButton::clicked, this, [this] { saved_ > 0 ? accept() : reject(); });
    ok->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    buttons_ = new QHBoxLayout;
    buttons_->addStretch();
    buttons_->addWidget(ok);
    buttons_->addWidget(cancel_);
    // The vertical order is the form, then notes added later by addNote, then a stretch, then the
    // button row.
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    notes_ = new QVBoxLayout;
    lay->addLayout(notes_);
    lay->addStretch();
    lay->addLayout(buttons_);
    // An explicit focus key wins if it names a field; otherwise focus goes to the first field that
    // is neither ReadOnly nor disabled.
    if (!options_.focus.empty() && widgets_.count(options_.focus)) {
        widgets_[options_.focus]->setFocus();
        return;
    }
    for (const Field& f : fields_) {
        if (f.kind != FieldKind::ReadOnly && widgets_[f.key]->isEnabled()) {
            widgets_[f.key]->setFocus();
            break;
        }
    }
}

// The extra button goes at the far left, or just before "Mégsem", so after OK and after any
// buttons added earlier. Its handler receives this window.
QPushButton* FieldEditorWindow::addButton(const std::string& text, const std::string& objectName,
                                          std::function<void(FieldEditorWindow&)> fn,
                                          bool atLeft) {
    auto* b = new QPushButton(q(text), this);
    b->setObjectName(q(objectName));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, fn] { fn(*this); });
    buttons_->insertWidget(atLeft ? 0 : buttons_->indexOf(cancel_), b);
    return b;
}

// An unknown key does nothing; otherwise the whole form row, label included, is shown or hidden.
void FieldEditorWindow::setFieldVisible(const std::string& key, bool visible) {
    if (QWidget* w = fieldWidget(key)) form_->setRowVisible(w, visible);
}

void FieldEditorWindow::addNote(QWidget* w) {
    w->setParent(this);
    notes_->addWidget(w);
}

// Starts from original_, so keys that no field covers are kept. A positional combo with nothing
// selected writes "0". A text combo with nothing selected leaves the stored value as it was.
Record FieldEditorWindow::record() const {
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

// An unknown key is ignored. For a positional combo, "2" selects index 1. For a text combo, a
// value without an exact match clears the selection.
void FieldEditorWindow::setValue(const std::string& key, const std::string& value) {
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

QWidget* FieldEditorWindow::fieldWidget(const std::string& key) const {
    auto it = widgets_.find(key);
    return it == widgets_.end() ? nullptr : it->second;
}

// Offers the field's choices, starting from the edit's current text, and writes whatever TOMBVAL
// returns back into the edit.
void FieldEditorWindow::chooseFor(const std::string& key) {
    for (const Field& f : fields_) {
        if (f.key != key) continue;
        auto* e = qobject_cast<QLineEdit*>(widgets_.at(key));
        std::string chosen = ui::TOMBVAL(f.choices, e->text().toStdString());
        e->setText(q(chosen));
    }
}

// The pick function gets the current on-screen record and may change it. Only when it returns true
// is the result written back to the widgets and made the new original_.
void FieldEditorWindow::pickFor(const std::string& key) {
    for (const Field& f : fields_) {
        if (f.key != key || !f.pick) continue;
        Record r = record();
        if (f.pick(r)) setRecord(r);
    }
}

// Replacing original_ first means keys without widgets also take the new values in later record()
// calls; keys without a widget are skipped by setValue.
void FieldEditorWindow::setRecord(const Record& r) {
    original_ = r;
    for (const auto& [k, v] : r) setValue(k, v);
}

void FieldEditorWindow::onOk() {
    Record r = record();
    // The save callback may change r, but r is not written back to the widgets. When it fails, the
    // dialog stays open with the input untouched.
    SaveResult s = save_(id_, r);
    if (!s.ok) return;
    result_ = s;
    ++saved_;
    // Editing an existing record (non-empty id), or having no keys to clear, ends the dialog after
    // one save.
    if (!id_.empty() || options_.clearAfterInsert.empty()) {
        accept();
        return;
    }
    // Next record of the same kind.
    for (const auto& k : options_.clearAfterInsert) {
        setValue(k, "");
        original_[k] = "";
    }
    // The list cannot be empty here, so front() is valid; focus returns to the first cleared field
    // for the next entry.
    if (QWidget* w = fieldWidget(options_.clearAfterInsert.front())) w->setFocus();
}

}  // namespace ui
