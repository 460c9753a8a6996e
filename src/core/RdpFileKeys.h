#pragma once

#include <QStringList>
#include <QStringView>

// Who applies which key of a connection file. The program applies its own fields, its own keys
// (TRDPFile::IsProgramKey), "drivestoredirect" (which only narrows its shared folder) and the
// monitor keys "use multimon" and "selectedmonitors" (full screen on several monitors); FreeRDP's
// own parser fills the engine's settings from the other keys it knows, first, as the base layer
// under the program's rules. The engine is never handed what a file may not decide: its
// command-line options ("/..." lines), a password, devices or drives to share, the server to
// reach, the certificate check, spanned monitors or RemoteApp windows (the program shows whole
// desktops).
namespace RdpFileKeys {

enum class Handler
{
    Program,
    Engine,
    None
};

Handler HandlerOf(QStringView key);
// The lines FreeRDP's parser is given: settings lines ("key:i:..." or "key:s:...") of the keys the
// engine applies, in file order.
QStringList EngineLines(const QStringList& lines);
// The keys of the settings lines that neither applies, as the file spells them, each once (in any
// case), in file order. Blank lines and lines without two colons are no settings.
QStringList UnappliedKeys(const QStringList& lines);

} // namespace RdpFileKeys
