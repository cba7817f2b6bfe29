// Row handlers of the favourites whose own code is still to come: each runs
// only the default handler of its row's kind.
#include "pages/fav.h"

#include "engine/pge.h"

namespace {

INT_PTR RunDefault(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                   const void *kindData)
{
    RowHandler fallback = pge_GetDefaultHandler(context);
    return fallback ? fallback(context, message, wParam, lParam, row, kindData) : 0;
}

}  // namespace

INT_PTR fav_FavoritesBoxHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData)
{
    return RunDefault(context, message, wParam, lParam, row, kindData);
}

INT_PTR fav_AddButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    return RunDefault(context, message, wParam, lParam, row, kindData);
}

INT_PTR fav_EditButtonHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    return RunDefault(context, message, wParam, lParam, row, kindData);
}
