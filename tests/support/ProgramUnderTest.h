#pragma once

#include "InstrumentLink.h"
#include "InstrumentSession.h"
#include "ZentrolApp.h"

// The control program under test, put together and taken apart as main() does.
inline ZentrolApp *&program()
{
    static ZentrolApp *app = nullptr;
    return app;
}

inline void createProgram()
{
    program() = new ZentrolApp;
}

inline void destroyProgram()
{
    delete program();
    program() = nullptr;
}
