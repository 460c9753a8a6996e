/*
 * Holds the five dialogs as globals. CreateDialogs builds each with new, and DestroyDialogs
 * deletes them in the reverse order and then sets every pointer back to null, so after teardown
 * the globals read as null rather than pointing at freed dialogs.
 */
#include "app/Forms.h"

#include "app/TFormFolder.h"
#include "editing/TFormServerAdd.h"
#include "session/TFormPing.h"
#include "tools/TFormExport.h"
#include "tools/TFormImport.h"

TFormFolder* FormFolder = nullptr;
TFormPing* FormPing = nullptr;
TFormImport* FormImport = nullptr;
TFormExport* FormExport = nullptr;
TFormServerAdd* FormServerAdd = nullptr;

void CreateDialogs()
{
    FormFolder = new TFormFolder;
    FormPing = new TFormPing;
    FormImport = new TFormImport;
    FormExport = new TFormExport;
    FormServerAdd = new TFormServerAdd;
}

void DestroyDialogs()
{
    delete FormServerAdd;
    delete FormExport;
    delete FormImport;
    delete FormPing;
    delete FormFolder;
    FormServerAdd = nullptr;
    FormExport = nullptr;
    FormImport = nullptr;
    FormPing = nullptr;
    FormFolder = nullptr;
}
