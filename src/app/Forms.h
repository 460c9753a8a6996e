#pragma once

class TFormExport;
class TFormFolder;
class TFormImport;
class TFormPing;
class TFormServerAdd;

// The five dialogs, each created once after the main window and reused for the whole run.
extern TFormFolder* FormFolder;
extern TFormPing* FormPing;
extern TFormImport* FormImport;
extern TFormExport* FormExport;
extern TFormServerAdd* FormServerAdd;

void CreateDialogs();
void DestroyDialogs();
