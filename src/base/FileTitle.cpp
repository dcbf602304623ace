/*
 * Splits paths on '/' only: the title is what follows the last slash, and a name is the part of
 * the title before its first dot.
 */
#include "base/FileTitle.h"

Text FileTitleOfPath(TextView path)
{
    const size_t slash = path.find_last_of(u'/');
    return Text(slash == TextView::npos ? path : path.substr(slash + 1));
}

Text NameFromFileTitle(TextView fileTitle)
{
    const size_t dot = fileTitle.find(u'.');
    return dot == TextView::npos ? Text() : Text(fileTitle.substr(0, dot));
}
