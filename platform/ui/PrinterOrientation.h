#pragma once
// The paper orientation shared by the report engine and the grid's printing.
enum TPrinterOrientation { poPortrait, poLandscape };
