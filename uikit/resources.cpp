// resources.cpp -- registration of res/vkadmin.qrc.
#include "uikit/resources.h"

#include <QtGlobal>

// Outside any namespace, as Q_INIT_RESOURCE asks.
static void init_vkadmin_resources()
{
    Q_INIT_RESOURCE(vkadmin);
}

void InitResources()
{
    static bool done = false;
    if (!done) {
        init_vkadmin_resources();
        done = true;
    }
}
