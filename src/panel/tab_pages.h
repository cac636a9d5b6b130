#pragma once
// The panel's three working tabs, as the composition root hands them to ContentView: each page is
// made when its tab is selected and deleted when another one is.
class QWidget;
class StoreBridge;

QWidget* makeLeftoverTab(StoreBridge& bridge, QWidget* parent);
QWidget* makeSessionsTab(StoreBridge& bridge, QWidget* parent);
QWidget* makeDiskTab(StoreBridge& bridge, QWidget* parent);
