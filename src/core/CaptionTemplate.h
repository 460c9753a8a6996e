#pragma once

#include <QString>

// How a server is labelled in the tree, the lists and its session tab: a template of free text
// with the tokens "%ALIAS%", "%FOLDER%" (session tabs only), "%HOSTNAME%" and "%IP%".
namespace CaptionTemplate {

// What the tokens stand for, for one server.
struct Values
{
    QString alias;    // the file's alias
    QString folder;   // the server's folder below the root, e.g. "/Customers/Berlin"; empty at the top
    QString hostName; // the file name without folder and ".rdp"
    QString address;  // the stored full address, port suffix included
};

enum class Kind
{
    List,  // tree nodes, favourites and most-recently-used rows: "%FOLDER%" stays literal
    Panel, // session tabs
};

// Replaces the tokens one after the other, every occurrence, letter case significant: alias,
// folder (panel only), host name, address. A token inside a value put in by an earlier pass is
// replaced too; one put in by a later pass stays as it is.
QString Resolve(const QString& text, const Values& values, Kind kind);

// The folder of a server file below the root folder as "%FOLDER%" shows it: "/A/B", or empty for a
// file directly in the root or outside it.
QString FolderBelowRoot(const QString& fileName, const QString& rootFolder);

} // namespace CaptionTemplate
