// A small GTK 3 application for the accessibility tests, the counterpart of the Qt fixture:
// File, Edit and Window menus with the same shortcuts, a password field (focused at start) and
// a plain field. It prints the same lines: "ready", "focus:NAME" and "NAME:TEXT" on changes.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace {

// Output to a pipe is buffered in blocks, so without the flush a line could stay here while the
// test waits for it.
void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Without `keys` the item gets no accelerator. Otherwise the text is parsed into a key and a
// modifier mask: "<Control><Shift>s" becomes the s key with both modifiers.
void add(GtkWidget* menu, GtkAccelGroup* accelerators, const char* title, const char* keys = nullptr) {
    GtkWidget* item = gtk_menu_item_new_with_label(title);
    if (keys) {
        guint key = 0;
        GdkModifierType modifiers{};
        gtk_accelerator_parse(keys, &key, &modifiers);
        gtk_widget_add_accelerator(item, "activate", accelerators, key, modifiers, GTK_ACCEL_VISIBLE);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
}

// Returns the submenu rather than the item on the bar, as that is what add() appends to.
GtkWidget* addMenu(GtkWidget* bar, const char* title) {
    GtkWidget* top = gtk_menu_item_new_with_label(title);
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
    return menu;
}

// Serves both fields, told apart by widget name, as in "password:s3cret". The entry returns its
// real text even when it shows only dots.
void changed(GtkEditable* field, gpointer) {
    say(std::string(gtk_widget_get_name(GTK_WIDGET(field))) + ":" + gtk_entry_get_text(GTK_ENTRY(field)));
}

// FALSE lets the event go on to the entry's own handler, which it needs to act as focused.
gboolean focusIn(GtkWidget* field, GdkEvent*, gpointer) {
    say(std::string("focus:") + gtk_widget_get_name(field));
    return FALSE;
}

// The name is set first because both handlers print it.
GtkWidget* field(const char* name) {
    GtkWidget* entry = gtk_entry_new();
    gtk_widget_set_name(entry, name);
    g_signal_connect(entry, "changed", G_CALLBACK(changed), nullptr);
    g_signal_connect(entry, "focus-in-event", G_CALLBACK(focusIn), nullptr);
    return entry;
}

// Grabs the focus before reporting, so whoever reads "ready" can rely on the password field being
// the one that gets the window's focus. G_SOURCE_REMOVE makes this run only once.
gboolean ready(gpointer password) {
    gtk_widget_grab_focus(GTK_WIDGET(password));
    say("ready");
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    g_set_prgname("tidewell-gtk-fixture");
    gtk_init(&argc, &argv);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Tidewell GTK fixture");
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 200);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    GtkAccelGroup* accelerators = gtk_accel_group_new();
    // The accelerators work only through a window that holds their group.
    gtk_window_add_accel_group(GTK_WINDOW(window), accelerators);

    GtkWidget* bar = gtk_menu_bar_new();
    GtkWidget* file = addMenu(bar, "File");
    add(file, accelerators, "New", "<Control>n");
    add(file, accelerators, "Save As…", "<Control><Shift>s");
    // Has no shortcut, so a reader of shortcuts has an item to leave out.
    add(file, accelerators, "Recent");
    gtk_menu_shell_append(GTK_MENU_SHELL(file), gtk_separator_menu_item_new());
    add(file, accelerators, "Quit", "<Control>q");
    GtkWidget* edit = addMenu(bar, "Edit");
    add(edit, accelerators, "Copy", "<Control>c");
    add(edit, accelerators, "Find Next", "<Control><Alt>g");
    add(edit, accelerators, "Select Block", "<Super>b");
    add(edit, accelerators, "Reload", "F5");
    // Minimise has a shortcut but sits outside File and Edit, which shows whether a reader keeps
    // to those two menus.
    GtkWidget* windows = addMenu(bar, "Window");
    add(windows, accelerators, "Minimise", "<Control>m");

    GtkWidget* password = field("password");
    // Hidden text is what makes GTK present this entry to accessibility readers as a password
    // field.
    gtk_entry_set_visibility(GTK_ENTRY(password), FALSE);
    GtkWidget* plain = field("plain");

    GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_box_pack_start(GTK_BOX(layout), bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(layout), password, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(layout), plain, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), layout);

    gtk_widget_show_all(window);
    // Runs once the main loop is turning and has nothing more urgent to do, so "ready" is not
    // printed before events are handled.
    g_idle_add(ready, password);
    gtk_main();
    return 0;
}
