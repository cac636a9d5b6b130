#pragma once
// The panel's Settings and About tabs, as the panel makes them each time one is selected.
class QWidget;
class StoreBridge;

QWidget* makeSettingsTab(StoreBridge& bridge, QWidget* parent);
QWidget* makeAboutTab(StoreBridge& bridge, QWidget* parent);
