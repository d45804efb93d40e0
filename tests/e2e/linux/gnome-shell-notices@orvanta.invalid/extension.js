// A test helper inside GNOME Shell: what its notification list and its
// banner show, read over the session bus (org.orvanta.Test.GnomeShellNotices),
// and a click on a notice as the user gives it in the list or on the banner.
/* exported init */
const {Gio, Meta, Shell, St} = imports.gi;
const Main = imports.ui.main;
const {AppMenu} = imports.ui.appMenu;

const kName = 'org.orvanta.Test.GnomeShellNotices';
const kPath = '/org/orvanta/Test/GnomeShellNotices';
const kInterface = `<node><interface name="${kName}">
  <method name="List"><arg type="as" direction="out"/></method>
  <method name="Banner"><arg type="s" direction="out"/></method>
  <method name="Click"><arg type="s" direction="in"/><arg type="b" direction="out"/></method>
  <method name="Settle"/>
  <method name="OpenList"/>
  <method name="ListOpen"><arg type="b" direction="out"/></method>
  <method name="Focus"><arg type="s" direction="out"/></method>
  <method name="NewWindowOffered"><arg type="s" direction="in"/><arg type="b" direction="out"/></method>
</interface></node>`;

// One notice as a line: its source's name, its title and its body, tab
// separated, line breaks written \n.
function line(source, notification) {
    const text = value => String(value ?? '').replace(/\\/g, '\\\\').replace(/\n/g, '\\n');
    return [source.title, notification.title, notification.bannerBodyText].map(text).join('\t');
}

class Extension {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(kInterface, this);
        this._object.export(Gio.DBus.session, kPath);
        this._owner = Gio.bus_own_name_on_connection(Gio.DBus.session, kName, Gio.BusNameOwnerFlags.NONE, null, null);
    }

    disable() {
        Gio.bus_unown_name(this._owner);
        this._object.unexport();
    }

    // The desktop as a user's session shows it once they start working: the
    // overview the shell starts in left, and the notices of the start (the
    // shell's own, such as the one for a session as root) gone.
    Settle() {
        Main.overview.hide();
        for (const source of Main.messageTray.getSources()) {
            for (const notification of [...source.notifications])
                notification.destroy();
        }
    }

    // Every notice the list keeps, oldest source first.
    List() {
        const lines = [];
        for (const source of Main.messageTray.getSources()) {
            for (const notification of source.notifications)
                lines.push(line(source, notification));
        }
        return lines;
    }

    // The notice shown as a banner now, or an empty string.
    Banner() {
        const notification = Main.messageTray._notification;
        return notification && Main.messageTray._bannerBin.visible ? line(notification.source, notification) : '';
    }

    // Clicks the newest kept notice of that title, as a click in the list or
    // on its banner does; false when none has it.
    Click(title) {
        for (const source of Main.messageTray.getSources().reverse()) {
            const notification = [...source.notifications].reverse().find(n => n.title === title);
            if (notification) {
                notification.activate();
                return true;
            }
        }
        return false;
    }

    // The date menu opened, as a click on the clock does: the list of
    // notices the user clicks in.
    OpenList() {
        Main.panel.statusArea.dateMenu.menu.open();
    }

    ListOpen() {
        return Main.panel.statusArea.dateMenu.menu.isOpen;
    }

    // The window that has the keyboard, and whether it is the topmost of the
    // programs' windows on screen: "title<TAB>pid<TAB>top", or
    // "title<TAB>pid<TAB>below <the titles from the bottom up>", or an empty
    // string when no window has it.
    Focus() {
        const focused = global.display.focus_window;
        if (!focused)
            return '';
        const kinds = [Meta.WindowType.NORMAL, Meta.WindowType.DIALOG];
        const windows = global.display.sort_windows_by_stacking(global.display.list_all_windows().filter(
            w => w.showing_on_its_workspace() && !w.is_override_redirect() && kinds.includes(w.get_window_type())));
        const top = windows.length && windows[windows.length - 1] === focused;
        const place = top ? 'top' : `below ${windows.map(w => w.title).join(',')}`;
        return [focused.title, focused.get_pid(), place].join('\t');
    }

    // Whether the app grid's menu of the program's icon offers "New Window",
    // as GNOME's own menu decides it.
    NewWindowOffered(desktopId) {
        const app = Shell.AppSystem.get_default().lookup_app(desktopId);
        if (!app)
            return false;
        const source = new St.Widget();
        Main.uiGroup.add_actor(source);
        const menu = new AppMenu(source);
        menu.setApp(app);
        const offered = menu._newWindowItem.visible;
        menu.setApp(null);
        menu.destroy();
        source.destroy();
        return offered;
    }
}

function init() {
    return new Extension();
}
