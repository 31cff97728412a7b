#pragma once
// The main menu's entries for system parameters, company data, events and alerts. The main
// window calls one function per entry with itself as the parent.
class QWidget;

namespace session {

// ADMIN "Cégadatok, paraméterek...": administrators only; RENDSZERADATOKSUDO("1"). The main
// window's title is set afresh (PROGNEV + 10 blanks + "[ " + company name + " ]").
void menuCompanyParameters(QWidget* parent);
// ADMIN "Információs adatok...": administrators only; RENDSZERADATOKSUDO("2").
void menuInformationTexts(QWidget* parent);
// ADMIN "Eseménynapló": administrators only; NAPLO.
void menuEventLog(QWidget* parent);
// INFO "Cégadatok (info)": INFOCEGADATOK.
void menuCompanyInfo(QWidget* parent);
// INFO "Esemény (alert)" and a click on the alert picture: WINEVENTSALERT.
void menuEventAlerts(QWidget* parent);

}  // namespace session
