#pragma once
// The settings store: the program's own settings, the games' installation keys and the user's
// folders, addressed as in the Windows registry by a root key, a key path and a value name.
//
// It is kept in one text file in the registry-export format:
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\Software\Quillon\Marvok\2.0]
//   "TradFileName"="/home/me/marvok/English.lng"
//   "Count"=dword:0000002a
// Strings use the "\\" and "\"" escapes; a string holding a NUL or a line break is stored as
// hex(1): (UTF-16LE), as regedit does; only hex values continue on the next line after a "\". Key
// paths and value names match without regard to case. A new file is written in UTF-8 with CR LF; a
// file beginning "REGEDIT4" (Windows-1252) is read too and rewritten in UTF-8, a UTF-16LE one (with its
// byte-order mark) stays UTF-16LE. A read never creates anything; a write replaces the file through a
// temporary file, keeps every line it does not change, the file's line ends and byte-order mark.
//
// What the store does not have (key or value) is read, read-only, from the registry of a Wine prefix
// when there is one, so that games installed under Wine are found; the program's own settings key is
// never read from there. Every write goes to the store, never into the prefix.
#include "core/failure.h"
#include "core/wine_registry.h"

#include <QString>
#include <QtGlobal>

namespace marvok {

constexpr quint32 HKEY_CURRENT_USER = 0x80000001u;
constexpr quint32 HKEY_LOCAL_MACHINE = 0x80000002u;

// The program's settings key, below HKEY_LOCAL_MACHINE.
inline const QString SettingsKey = QStringLiteral("Software\\Quillon\\Marvok\\2.0");

class RegistryRuntime {
public:
    // $MARVOK_REGISTRY, else $XDG_CONFIG_HOME/marvok/registry.reg (~/.config when unset).
    static QString defaultStorePath();

    // `winePrefix`: the prefix read for what the store does not have; empty: none.
    explicit RegistryRuntime(QString storePath = defaultStorePath(),
                             QString winePrefix = defaultWinePrefix());

    const QString& storePath() const { return m_storePath; }
    const QString& winePrefix() const { return m_winePrefix; }

    // Every write says whether it worked. A store that exists but cannot be read (a folder in its
    // place, no permission) is never replaced; reads then find nothing in it.
    Status SaveKey(quint32 hKey, const QString& strPath);
    QString GetString(quint32 hKey, const QString& strPath, const QString& strValue) const;
    // The same; `fromPrefix` gets the Wine prefix the value was read from, empty when it came from
    // the store or is absent.
    QString GetString(quint32 hKey, const QString& strPath, const QString& strValue,
                      QString* fromPrefix) const;
    Status SaveString(quint32 hKey, const QString& strPath, const QString& strValue, const QString& strdata);
    qint32 GetDword(quint32 hKey, const QString& strPath, const QString& strValueName) const;
    Status SaveDword(quint32 hKey, const QString& strPath, const QString& strValueName, qint32 lData);
    Status DeleteKey(quint32 hKey, const QString& strKey);
    Status DeleteValue(quint32 hKey, const QString& strPath, const QString& strValue);

private:
    QString m_storePath;
    QString m_winePrefix;
};

} // namespace marvok
