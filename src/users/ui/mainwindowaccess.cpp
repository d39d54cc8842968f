#include "users/ui/mainwindowaccess.h"

#include "ui/uinames.h"
#include "users/ui/lockedmessage.h"
#include "users/ui/reauthordialog.h"
#include "users/userstore.h"
#include "users/ui/usersdialog.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

namespace {

QAction *menuAction(QWidget *w, const char *name)
{
    QMenu *menu = w->findChild<QMenu *>(QLatin1String(name));
    return menu ? menu->menuAction() : nullptr;
}

QAction *action(QWidget *w, const char *name) { return w->findChild<QAction *>(QLatin1String(name)); }

void setEnabled(QAction *a, bool on)
{
    if (a)
        a->setEnabled(on);
}

void setWidgetEnabled(QWidget *w, const char *name, bool on)
{
    if (QWidget *child = w->findChild<QWidget *>(QLatin1String(name)))
        child->setEnabled(on);
}

void setLabel(QWidget *w, const char *name, const QString &text)
{
    if (QLabel *label = w->findChild<QLabel *>(QLatin1String(name)))
        label->setText(text);
}

void restrictToService(QWidget *w)
{
    for (const char *name : {UiName::PanelRight, UiName::PanelBottom, UiName::PanelTaxPay, UiName::PanelScale})
        setWidgetEnabled(w, name, false);
    for (const char *name : {UiName::MenuReports, UiName::MenuService, UiName::MenuDocument, UiName::MenuKKT})
        setEnabled(menuAction(w, name), false);
    setEnabled(action(w, UiName::ActChangeCashier), false);
    setEnabled(action(w, UiName::ActLock), false);
    if (QMenu *database = w->findChild<QMenu *>(QLatin1String(UiName::MenuDatabase))) {
        for (QAction *a : database->actions())
            a->setEnabled(a->objectName() == QLatin1String(UiName::ActUsers));
    }
}

// The lock menus: "Документ", "База данных", "   ККТ   ", "Сервис" and "Блокировка РМ".
void setLockMenusEnabled(QWidget *w, bool on)
{
    for (const char *name : {UiName::MenuDocument, UiName::MenuDatabase, UiName::MenuKKT, UiName::MenuService})
        setEnabled(menuAction(w, name), on);
    setEnabled(action(w, UiName::ActLock), on);
}

TfmLockedMessage *lockMessage(QWidget *w)
{
    return w->findChild<TfmLockedMessage *>(QLatin1String(UiName::LockedMessage), Qt::FindDirectChildrenOnly);
}

} // namespace

namespace MainWindowAccess {

void applyAccessLevel(QWidget *w, AccessLevel level, const QString &loginWindow)
{
    if (!w)
        return;
    switch (level) {
    case AccessLevel::Full:
    case AccessLevel::Cashier: {
        const bool full = level == AccessLevel::Full;
        if (QAction *db = menuAction(w, UiName::MenuDatabase))
            db->setVisible(full);
        setEnabled(action(w, UiName::ActSettings), full);
        setEnabled(action(w, UiName::ActPriceTags), full);
        break;
    }
    case AccessLevel::Service:
        restrictToService(w);
        break;
    }
    if (loginWindow.compare(LoginWindow::Author, Qt::CaseInsensitive) == 0) {
        for (const char *name : {UiName::BtnBarcode, UiName::BtnCode, UiName::BtnNameSearch})
            setWidgetEnabled(w, name, true);
    }
}

void applyAccessLevel(QWidget *w, const CurrentCashier &cashier)
{
    applyAccessLevel(w, cashier.accessLevel, cashier.loginWindow);
}

void showCashier(QWidget *w, const CashierRecord &cashier)
{
    if (!w)
        return;
    setLabel(w, UiName::LabelPost, cashier.post.isEmpty() ? QStringLiteral("Кассир  ") : cashier.post + QStringLiteral("  "));
    setLabel(w, UiName::LabelUser, cashier.fullName);
}

void showInn(QWidget *w, const QString &inn)
{
    static const QRegularExpression twelveDigits(QStringLiteral("^[0-9]{12}$"));
    if (w)
        setLabel(w, UiName::LabelINN, twelveDigits.match(inn).hasMatch() ? inn : QString());
}

bool isLocked(const QWidget *w) { return w && w->property(LockedProperty).toBool(); }

void lock(QWidget *w)
{
    if (!w)
        return;
    w->setProperty(LockedProperty, true);
    if (auto *host = dynamic_cast<WorkplaceHost *>(w))
        host->workplaceLocked();
    TfmLockedMessage *message = lockMessage(w);
    if (!message)
        message = new TfmLockedMessage(w);
    message->show();
    setWidgetEnabled(w, UiName::PanelMain, false);
    setWidgetEnabled(w, UiName::GoodsGrid, false);
    setLockMenusEnabled(w, false);
}

void unlock(QWidget *w)
{
    if (!w)
        return;
    w->setProperty(LockedProperty, false);
    if (TfmLockedMessage *message = lockMessage(w)) {
        message->setObjectName(QString()); // on its way out: a new lock makes a new one
        message->close();                  // deletes itself
    }
    setWidgetEnabled(w, UiName::PanelMain, true);
    setWidgetEnabled(w, UiName::GoodsGrid, true);
    setLockMenusEnabled(w, true);
}

void afterCashierChange(QWidget *w, const CurrentCashier &cashier)
{
    showCashier(w, cashier);
    // The shift documents send lblINN as the cashier's INN: it must be the new cashier's.
    showInn(w, cashier.inn);
    unlock(w);
    applyAccessLevel(w, cashier);
}

void cardLogin(QWidget *w, CurrentCashier &cashier, const CashierRecord &user)
{
    cashier.set(user, LoginWindow::Sales);
    showCashier(w, user);
    showInn(w, user.inn);
    if (w) {
        if (QLabel *label = w->findChild<QLabel *>(QLatin1String(UiName::LabelUser)))
            label->setProperty(UserIdProperty, user.userId);
    }
    unlock(w);
    applyAccessLevel(w, cashier);
}

bool loginByCard(QWidget *w, const Session &session, const QString &scannedCode)
{
    const auto user = UserStore(session).findByCard(scannedCode);
    if (!user)
        return false;
    cardLogin(w, *session.cashier, *user);
    return true;
}

bool changeCashier(QWidget *w, const Session &session)
{
    TfmReAuthor dialog(session, w);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    afterCashierChange(w, *session.cashier);
    return true;
}

void showUsers(QWidget *w, const Session &session)
{
    TfmUsers dialog(session, w);
    dialog.exec();
}

} // namespace MainWindowAccess
