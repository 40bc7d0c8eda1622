#pragma once

// The GNOME dock extension's settings schema, reduced to the keys the program changes, for
// gsettings to find through GSETTINGS_SCHEMA_DIR (with GSETTINGS_BACKEND=keyfile, its values land
// under $XDG_CONFIG_HOME and no settings daemon is needed).

#include <QFile>
#include <QProcess>
#include <QString>

namespace dockschema {

// Writes the schema into folder and compiles it there; false when either failed.
inline bool compile(const QString& folder)
{
    QFile schema(folder + QStringLiteral("/org.gnome.shell.extensions.dash-to-dock.gschema.xml"));
    if (!schema.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    schema.write(R"(<schemalist>
  <schema id="org.gnome.shell.extensions.dash-to-dock" path="/org/gnome/shell/extensions/dash-to-dock/">
    <key name="dock-fixed" type="b"><default>false</default></key>
    <key name="autohide" type="b"><default>true</default></key>
    <key name="intellihide" type="b"><default>true</default></key>
  </schema>
</schemalist>
)");
    schema.close();
    return QProcess::execute(QStringLiteral("glib-compile-schemas"), { folder }) == 0;
}

} // namespace dockschema
