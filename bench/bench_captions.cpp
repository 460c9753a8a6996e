// A keystroke in a caption template over the benchmark catalogue: every tree node, favourite and
// MRU row is labelled again. Prints a table; see README.md.
#include "BenchCatalogue.h"
#include "app/ServerLists.h"
#include "app/TFormMain.h"
#include "core/Catalogue.h"
#include "core/TQVAppInfo.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "platform/DesktopShell.h"
#include "platform/QtPrompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <winpr/wlog.h>

namespace {

struct Figures
{
    double median = 0;
    double worst = 0;
};

Figures summary(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

// Types the template into the edit one character at a time, as a user would; each keystroke
// relabels everything. With repaint, the tree is drawn after each keystroke too.
Figures type(QLineEdit* edit, QWidget* tree, const QString& text, bool repaint)
{
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int length = 1; length <= text.size(); ++length) {
        timer.start();
        edit->setText(text.left(length));
        if (repaint)
            tree->grab();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    return summary(ms);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    WLog_SetLogLevel(WLog_GetRoot(), WLOG_OFF);
    QApplication app(argc, argv);

    QTemporaryDir temporary;
    const QString base = argc > 1 && *argv[1] ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const std::vector<QString> files = BenchCatalogue::generate(base + "/Connections");
    TQVAppInfo::SetStartDirOverride(base);
    QtPrompts prompts;
    DesktopShell shell;
    TFormMain window(prompts, shell);
    window.show();
    QApplication::processEvents();
    auto* tree = window.findChild<QTreeWidget*>("TreeViewRDP");
    tree->expandAll(); // the worst case: every node can be seen
    // Ten favourites and ten ranked servers, as a user would have them.
    QList<FavoriteEntry> favorites;
    for (int i = 0; i < 10; ++i) {
        TQVRDElement* element = window.catalogue().Elements().Items(i * 997);
        favorites.append({element->Name, element->FileName});
        element->ConnectCount = i + 1;
    }
    window.catalogue().SetFavorites(favorites);
    window.lists().showFavorites();
    window.lists().showMostRecentlyUsed();

    const QString text = QStringLiteral("%HOSTNAME% (%IP%) %ALIAS%");
    auto* listTemplate = window.findChild<QLineEdit*>("EditServerListCaption");
    auto* panelTemplate = window.findChild<QLineEdit*>("EditPanelCaption");
    const Figures list = type(listTemplate, tree, text, false);
    const Figures panel = type(panelTemplate, tree, text, false);
    listTemplate->setText(QString());
    const Figures painted = type(listTemplate, tree, text, true);

    std::printf("servers: %d in %d folders\n\n", window.catalogue().Elements().Count(),
                BenchCatalogue::folderCount);
    std::printf("%-52s %10s %10s %10s\n", "keystroke in a template", "median", "worst", "target");
    std::printf("%-52s %7.1f ms %7.1f ms %10s\n", "server list template", list.median, list.worst, "< 50 ms");
    std::printf("%-52s %7.1f ms %7.1f ms %10s\n", "panel template", panel.median, panel.worst, "< 50 ms");
    std::printf("%-52s %7.1f ms %7.1f ms %10s\n", "server list template, tree repainted", painted.median,
                painted.worst, "");
    return 0;
}
