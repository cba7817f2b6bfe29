dialog 100
control Button 1 "OK" 1 2 3
end
