// ems.cpp: placeholder until the layer lands.
