#pragma once

// The running copy's own name on the session bus: how the desktop entry's
// actions ("Баланс", "Настройки", "Выход") and a second start reach it,
// also on a desktop without any tray.
#include <QObject>
#include <QStringList>

#include <optional>
#include <string>

namespace linux_front {

class TForm1;

// What a start was asked to do by its arguments (the desktop entry's
// actions); a start without one is the program's plain start.
enum class StartCommand { kNone, kCheck, kShowSettings, kQuit };

// "--check", "--settings", "--quit"; anything else is a plain start.
StartCommand StartCommandFrom(const QStringList& arguments);

// Hands the command to the copy that owns the bus name. False when no copy
// owns it (or it does not answer within the bound).
bool SendToRunningCopy(StartCommand command);

// Whether the running copy shows its icon in a tray; nothing when no copy
// answers.
std::optional<bool> RunningCopyShowsIcon();

// Has the running copy show a notice of this start as its own: it then keeps
// one notice in the desktop's list, and a click on it reaches that copy.
// False when no copy takes it within the bound.
bool HandNoticeToRunningCopy(const std::u16string& notice);

// The object behind the name, in the copy that runs.
class RemoteControl : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.orvanta.Balance")

 public:
  explicit RemoteControl(TForm1& form);
  ~RemoteControl() override;

  // Puts the object on the bus and claims the name; the name stays
  // another's when another process holds it.
  void Register();

 public Q_SLOTS:
  // As "&Баланс": a check now.
  Q_SCRIPTABLE void Check();
  // As "Настройки": the settings window.
  Q_SCRIPTABLE void ShowSettings();
  // As "&Выход".
  Q_SCRIPTABLE void Quit();
  Q_SCRIPTABLE bool TrayIconShown();
  // A notice of a second start, shown as this copy's own.
  Q_SCRIPTABLE void ShowNotice(const QString& notice);

 private:
  TForm1& m_form;
  bool m_objectRegistered = false;
  bool m_nameOwned = false;
};

}  // namespace linux_front
