/*
 * Fills the engine's include and exclude lists from the ids given and has the composite draw from
 * them.
 */
#include "CompositedImage.h"

#include "engine/EngineFunctions.h"

CompositedImage::~CompositedImage()
{
    composite = nullptr;
    windows = nullptr;
}

void CompositedImage::ShowCompositedImage(WindowListOption opt, QList<int> ids)
{
    // Ids from an earlier call would otherwise stay in the lists.
    IncludeWindowClear();
    ExcludeWindowClear();
    switch (opt) {
    case WindowListOption_Single:
        // Further ids are ignored; an empty list leaves both lists empty.
        if (!ids.isEmpty())
            IncludeWindowAdd(quint32(ids.first()));
        break;
    case WindowListOption_Exclude:
        for (int id : ids)
            ExcludeWindowAdd(quint32(id));
        break;
    case WindowListOption_Include:
        for (int id : ids)
            IncludeWindowAdd(quint32(id));
        break;
    default:
        break;
    }
    redraw(opt);
}

void CompositedImage::redraw(WindowListOption opt)
{
    if (composite)
        composite->redraw(opt);
}
