// main.cpp -- the console program.
#include <QApplication>

#include "shell/velkadm_app.h"

// The one application object.
CVelkadmApp theApp;

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    theApp.m_arguments = QCoreApplication::arguments().mid(1);
    theApp.InitApplication();
    if (!theApp.InitInstance()) {
        theApp.ExitInstance();
        return 1;
    }
    // Started for embedding or automation: there is nothing to show.
    if (!theApp.m_pMainWnd)
        return theApp.ExitInstance();
    return theApp.Run();
}
