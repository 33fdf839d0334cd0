#pragma once

#include <QString>

// The version text of a file. AKind 0: "%d.%d.%d.%d", the four parts of the file version
// (major, minor, release, build); 1: "%d.%d", major and minor of the product version; 2: "%d",
// the build part of the file version. An empty file name (or the program's own file) means this
// program, whose version is the build's. On Windows other files are read from their version
// resource; elsewhere files carry no version information, so the text is empty, as it is for
// any failure or another kind.
QString GetFileVersionText(const QString& AFileName = {}, int AKind = 0);
