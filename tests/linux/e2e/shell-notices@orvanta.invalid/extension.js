// A test helper inside GNOME Shell: what its notification list and its
// banner show, read over the session bus (org.orvanta.Test.ShellNotices),
// and a click on a notice as the user gives it in the list or on the banner.
/* exported init */
const {Gio} = imports.gi;
const Main = imports.ui.main;

const kName = 'org.orvanta.Test.ShellNotices';
const kPath = '/org/orvanta/Test/ShellNotices';
const kInterface = `<node><interface name="${kName}">
  <method name="List"><arg type="as" direction="out"/></method>
  <method name="Banner"><arg type="s" direction="out"/></method>
  <method name="Click"><arg type="s" direction="in"/><arg type="b" direction="out"/></method>
  <method name="Settle"/>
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
}

function init() {
    return new Extension();
}
