#pragma once
// What an installation of Zelmoran holds, spelled out for the install and
// package tests: paths below the prefix, the desktop entry's fields, the
// packages that the libraries of the programs come from.

#include <QString>
#include <QStringList>

namespace zel::test::installed {

inline const QString kDesktopEntry = QStringLiteral("share/applications/org.example.zelmoran.desktop");
inline const QString kMetainfo = QStringLiteral("share/metainfo/org.example.zelmoran.metainfo.xml");
inline const QString kIconPng = QStringLiteral("share/icons/hicolor/48x48/apps/org.example.zelmoran.png");
inline const QString kIconSvg = QStringLiteral("share/icons/hicolor/scalable/apps/org.example.zelmoran.svg");
inline const QString kIconName = QStringLiteral("org.example.zelmoran");
inline const QString kCopyright = QStringLiteral("share/doc/zelmoran/copyright");
inline const QString kDebianChangelog = QStringLiteral("share/doc/zelmoran/changelog.gz");

// Always installed.
inline const QStringList kPrograms = {QStringLiteral("bin/zelmoran"), QStringLiteral("bin/zelmoran-modsim")};
inline const QStringList kManPages = {QStringLiteral("share/man/man1/zelmoran.1.gz"),
                                      QStringLiteral("share/man/man1/zelmoran-modsim.1.gz")};
// Installed when the build made the console runner.
inline const QString kCliProgram = QStringLiteral("bin/zelmoran-cli");
inline const QString kCliManPage = QStringLiteral("share/man/man1/zelmoran-cli.1.gz");

// The desktop entry.
inline const QString kName = QStringLiteral("彩信模块测试工具 Zelmoran");
inline const QString kExec = QStringLiteral("zelmoran");
inline const QString kMainCategory = QStringLiteral("Development");

// The window's caption, as the probe preloaded into the installed program reports it.
inline const QByteArray kProbeWindowLine = QStringLiteral("window: 彩信模块测试工具 Zelmoran\n").toUtf8();

// The metainfo's screenshot: the picture in the source tree, published beside the homepage.
inline const QString kScreenshotInSource = QStringLiteral("docs/screenshot.png");
inline const QString kScreenshotUrl = QStringLiteral("https://zelmoran.example.org/docs/screenshot.png");

// The .deb: its name starts so, and these come into Depends from dpkg-shlibdeps.
inline const QString kDebPrefix = QStringLiteral("zelmoran_0.1_");
inline const QStringList kComputedDepends = {QStringLiteral("libc6"), QStringLiteral("libqt6core6"),
                                             QStringLiteral("libqt6widgets6"),
                                             QStringLiteral("libqt6serialport6")};

}  // namespace zel::test::installed
